#pragma once

class QPalette;

namespace ruleweave {

class ImageList;

// The toolbar's eight 16 x 16 pictures, in pairs of normal and greyed:
// back, forward, reload and home, in colours that stand out from the
// palette's window colour, light or dark.
void drawToolbarPictures(ImageList& images, const QPalette& palette);

}  // namespace ruleweave
