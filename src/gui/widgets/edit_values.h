#pragma once

#include <QLineEdit>

#include "core/base/values.h"

// Edit boxes hold values as text; these read and write them the one way every page does.
int isHexWindow(const QLineEdit* box);
u64 GetHexWindow(const QLineEdit* box);
// Upper case, zero-padded to the box's length limit (at most 16 digits).
void SetHexWindow(QLineEdit* box, u64 value);
u64 GetDecWindow(const QLineEdit* box);
void SetDecWindowU(QLineEdit* box, u64 value);
u64 GetFloatWindow(const QLineEdit* box, u32 size);

// Lets a box take up to limit hexadecimal digits: a typed non-hex character inserts nothing and a
// paste holding one, or making the text longer than the limit, leaves the text as it was.
void InstallHexFilter(QLineEdit* box, int limit);
// A click or Tab into the box selects its text, so what is typed replaces the old value.
void SelectAllOnFocus(QLineEdit* box);
