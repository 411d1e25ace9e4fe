#pragma once

#include <QWidget>
#include <string>

// The window's size and place, kept in an INI file of its own beside Trw.cfg (so portable use
// writes nothing under ~/.config).
void RestoreWindowPlace(QWidget& window, const std::string& file);
void SaveWindowPlace(const QWidget& window, const std::string& file);
