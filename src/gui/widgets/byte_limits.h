#pragma once

class QLineEdit;
class QPlainTextEdit;

// Records hold UTF-8 bytes, so text boxes are limited by bytes, not characters: typing or pasting
// that would go beyond the limit is refused, and a save can never fail on length.
void LimitBytes(QLineEdit* box, int bytes);
// A multi-line box: what goes beyond the limit is dropped, never half a character.
void LimitBytes(QPlainTextEdit* box, int bytes);
