#pragma once

#include <QString>
#include <string_view>

// The core keeps its texts as UTF-8 bytes; the widgets take QStrings.
inline QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Gives a widget the name tests find it by, and hands it back.
template <typename W>
W* Named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
