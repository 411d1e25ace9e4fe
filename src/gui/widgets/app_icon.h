#pragma once

#include <QIcon>

// The application's icon, drawn at each size a desktop asks for (16 to 256 pixels).
QIcon AppIcon();
