// The about box: the program's picture above its version.
#pragma once

#include <QDialog>
#include <QImage>

class QLabel;

namespace lumenprobe::ui {

// The 512 x 128 picture of the about box.
QImage DrawAboutPicture();

class Taboutform : public QDialog {
    Q_OBJECT
public:
    explicit Taboutform(QWidget* parent);
    QString VersionText() const;

private:
    QLabel* version_;
};

}  // namespace lumenprobe::ui
