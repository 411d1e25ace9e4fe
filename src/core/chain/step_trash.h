#pragma once

#include <string>

// Files of steps that belong to no chain any more are renamed at once into the dump folder's
// trash folder and deleted there in the background: deleting a large dump can take seconds, and
// minutes on a filesystem that discards freed blocks, which no command should wait for. Nothing
// in the trash is ever read or named again, so an emptying that outlives the command, or one
// cut short by a crash and finished by a later start, can never touch a file of a chain.

// The trash folder of a dump folder (which ends in '/').
std::string TrashFolder(const std::string& folder);

// Moves path, a file of folder, into the trash: 0 when done (or, when the trash cannot be used,
// the file was deleted), ENOENT when there is none, else the error that left it where it was.
int MoveToTrash(const std::string& folder, const std::string& path);

// Whether the trash holds anything to delete.
bool TrashHasFiles(const std::string& folder);

enum class TrashEmptier {
    Thread,   // a program that goes on running (the window)
    Process,  // a command that ends at once: a detached child outlives it
};
// Deletes what the trash holds at the lowest CPU and disk priority, without waiting for it.
void EmptyTrashInBackground(const std::string& folder, TrashEmptier how);
