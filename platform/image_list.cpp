#include "image_list.h"

#include <QIcon>

namespace ruleweave {

ImageToolButton::ImageToolButton(const ImageList& images, QWidget* parent)
    : QToolButton(parent), m_images(images) {
    setIconSize(QSize(images.width(), images.height()));
    setAutoRaise(true);
}

void ImageToolButton::setImageIndex(int index) {
    m_imageIndex = index;
    QIcon icon;
    if (index >= 0 && index < m_images.count()) {
        // The same list serves as the pictures of disabled buttons.
        icon.addPixmap(m_images.at(index), QIcon::Normal);
        icon.addPixmap(m_images.at(index), QIcon::Disabled);
    }
    setIcon(icon);
}

}  // namespace ruleweave
