// SPDX-License-Identifier: GPL-3.0-or-later
#include "reflash/reflash_pictures.h"

#include <QStyle>

#include <map>

namespace tolvar {

// An unknown key or a null style gives a null pixmap. The map is built once, on the first call,
// and the icon is drawn at side × side.
QPixmap ReflashPicture(const std::string& key, int side, const QStyle* style) {
    static const std::map<std::string, QStyle::StandardPixmap> kPictures{
        {"FloppyOpen", QStyle::SP_DialogOpenButton},
        {"OpenUpdate", QStyle::SP_DirOpenIcon},
        {"Integrity", QStyle::SP_FileDialogContentsView},
        {"Safe", QStyle::SP_MessageBoxInformation},
        {"Checklist", QStyle::SP_FileDialogDetailedView},
        {"Flash", QStyle::SP_BrowserReload},
        {"Success", QStyle::SP_DialogApplyButton},
    };
    const auto found = kPictures.find(key);
    if (found == kPictures.end() || !style)
        return {};
    return style->standardIcon(found->second).pixmap(side, side);
}

} // namespace tolvar
