#pragma once
// The information window HX_LOADER_INFO: the program's name and release on a
// plain window without title bar; any click on it closes it.
#include "platform/form.h"

#include <QPixmap>
#include <QSize>

namespace hx {

class InfoWindow : public Form {
    Q_OBJECT
public:
    InfoWindow();

    void onLoad() override;

    // The picture beside the name: a drive's front with a waveform.
    static QPixmap drawPicture(const QSize& size);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void dropFrame();
    void clicked();
};

} // namespace hx
