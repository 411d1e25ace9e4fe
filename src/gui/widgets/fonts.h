#pragma once

#include <QFont>

#include "core/settings/config.h"

// The Qt font for a stored font description. "Terminal" is a Windows raster face; where it is
// missing, the system's fixed-pitch font stands in at the described cell width.
QFont FontFromInfo(const LogFontA& info);
