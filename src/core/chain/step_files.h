#pragma once

#include <string>

#include "core/chain/chain_file.h"

// The files of a chain's steps in the dump folder (the folder ends in '/').

// Where a step's file waits until the chain file names the step.
std::string StagedName(const std::string& path);

// Puts the staged files of step in place (dump and map first, the search file last); a file
// already moved is skipped, so it may run again after an interruption. False with problem set.
bool FinishStagedStep(const std::string& folder, unsigned step, std::string& problem);

// Empty when every step the record lists has a readable search file of its value size (the
// staged one for a pending step), else what is wrong.
std::string CheckStepFiles(const std::string& folder, const ChainRecord& record);

// Empty when the newest step's dump, the file the step wrote, holds the bytes its search file
// names; else that it is missing or short: the step was made but its dump never reached the disk
// (the computer stopped before), so it cannot be compared with.
std::string UnwrittenNewestDump(const std::string& folder, const ChainRecord& record);
// Waits until the newest step's dump and map are on disk, so that no later step stands on a dump
// a crash could still take.
void SyncNewestDump(const std::string& folder, const ChainRecord& record);

// Whether the folder holds the search file or dump of any step (a chain without a chain file).
bool FolderHasStepFiles(const std::string& folder);

// Removing a file moves it into the trash (step_trash.h): the caller empties it in the background.

// Removes the files of one step, staged ones too, where they are files (never a folder).
void RemoveStepFiles(const std::string& folder, unsigned step);

// Removes the files of steps from first on (an older chain's later steps, undone steps), up to the
// first number that has none.
void RemoveStepsFrom(const std::string& folder, unsigned first);

// Removes what interrupted steps left: staged files and temporary files of processes that have
// ended. Only while the folder lock is held.
void RemoveLeftovers(const std::string& folder);
