/*
 * Paints the about box's 512 x 128 picture in code and builds the dialog that shows it above a
 * version line and an OK button. The picture is drawn once, in the constructor, and put into a
 * label of fixed size. VersionText reads back the version label that the constructor filled.
 */
#include "ui/AboutBox.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ShellText.h"

namespace lumenprobe::ui {

QImage DrawAboutPicture()
{
    // RGB32 has no alpha channel, so the gradient fill below has to cover every pixel.
    QImage image(512, 128, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 128);
    sky.setColorAt(0, QColor(24, 28, 40));
    sky.setColorAt(1, QColor(52, 56, 72));
    p.fillRect(image.rect(), sky);
    // The four rainbow stripes of the machine's case, running off the right.
    const QColor stripes[4] = {QColor(230, 0, 0), QColor(250, 220, 0), QColor(0, 200, 0), QColor(0, 200, 220)};
    for (int i = 0; i < 4; ++i) {
        // Each stripe is 22 pixels wide, placed side by side from x 392, and leans 64 pixels right
        // from bottom to top. The last one starts at x 458 and reaches 544 at the top, running
        // past the 512 edge.
        const double x = 392 + i * 22;
        p.setPen(Qt::NoPen);
        p.setBrush(stripes[i]);
        p.drawPolygon(QPolygonF({{x, 128}, {x + 22, 128}, {x + 22 + 64, 0}, {x + 64, 0}}));
    }
    QFont title = p.font();
    title.setPixelSize(46);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(245, 245, 245));
    p.drawText(QRect(28, 14, 400, 64), Qt::AlignLeft | Qt::AlignVCenter, QString::fromLatin1(kProgramName));
    QFont line = p.font();
    line.setPixelSize(15);
    line.setBold(false);
    p.setFont(line);
    p.setPen(QColor(190, 196, 210));
    p.drawText(QRect(30, 78, 380, 40), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Tapes, snapshots, disks and screens\nof the ZX Spectrum"));
    return image;
}

Taboutform::Taboutform(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Taboutform"));
    setWindowTitle(QStringLiteral("About ") + QString::fromLatin1(kProgramName) + QStringLiteral(" ..."));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(QPixmap::fromImage(DrawAboutPicture()));
    // The label is fixed to the picture's size so the layout can neither stretch nor crop it.
    picture->setFixedSize(512, 128);
    layout->addWidget(picture);
    version_ = new QLabel(AboutVersionText(QStringLiteral(LUMENPROBE_VERSION)), this);
    version_->setAlignment(Qt::AlignCenter);
    layout->addWidget(version_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // SetFixedSize makes the dialog take its layout's size hint and keeps the user from resizing
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns the text the constructor built from AboutVersionText and the LUMENPROBE_VERSION macro.
QString Taboutform::VersionText() const { return version_->text(); }

}  // namespace lumenprobe::ui
