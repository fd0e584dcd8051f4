// A parameter image there and back through the real windows: upload it,
// change one line, download it into the drive switched on in download mode,
// reconnect with drive 1 and upload again: only that line differs.
#include "transfer/downloadwindow.h"
#include "transfer/uploadwindow.h"

#include "transferfixture.h"
#include "widgets/linklabel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace hx;
using transfertest::Fixture;

class RoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();

private:
    QByteArray upload(Fixture& fx, const QString& path);
};

QByteArray RoundTripTest::upload(Fixture& fx, const QString& path)
{
    Fixture::trigger("UpPar", 2);
    auto* w = Fixture::window<UploadWindow>(win::DOWN);
    if (!w || !QTest::qWaitFor([w] { return w->Label2->isEnabled(); }, 5000))
        return {};
    fx.dialogs.answers << path;
    QTest::mouseClick(w->Label2, Qt::LeftButton);
    return transfertest::ReadAll(path);
}

void RoundTripTest::roundTrip()
{
    Fixture fx(3200);
    QVERIFY(fx.ok);
    QTemporaryDir dir;
    CommEnabled = true; // the link's switch is on

    // Upload.
    const QByteArray before = upload(fx, dir.filePath("before.32d"));
    QCOMPARE(before.count("\r\n"), 1024);

    // One line changed: line 10 (index 9) gets 4321.
    QList<QByteArray> lines = before.split('\n');
    QCOMPARE(lines.size(), 1025);
    QVERIFY(lines[9] != " 4321 \r");
    lines[9] = " 4321 \r";
    const QString changed = dir.filePath("changed.32d");
    QVERIFY(transfertest::WriteAll(changed, lines.join('\n')));

    // Download in download mode.
    Fixture::trigger("Down", 3);
    auto* d = Fixture::window<DownloadWindow>(win::PRG);
    QVERIFY(d);
    d->Combo2->setCurrentIndex(0);
    emit d->Combo2->activated(0);
    d->Command2->click();
    QCOMPARE(d->errorcom->text(), QString("No error"));
    d->opzione[1]->click();
    fx.dialogs.answers << changed;
    QTest::mouseClick(d->Label2, Qt::LeftButton);
    QVERIFY(!Registry::instance().isOpen(win::PRG));
    QVERIFY(fx.otherBoxes().isEmpty());

    // Reconnect with drive 1.
    auto* state = Fixture::window<CommStateWindow>(win::SERIAL_STATE);
    QVERIFY(state);
    QVERIFY(state->timerEnabled());
    state->Combo1->setCurrentIndex(0);
    state->Combo1_Click();
    QCOMPARE(DriveNumber, 1);
    QTRY_COMPARE_WITH_TIMEOUT(state->Stato->text(), QString("No error"), 10000);
    QCOMPARE(DriveRelease, 3200);

    // Upload again: only that line differs.
    const QByteArray after = upload(fx, dir.filePath("after.32d"));
    const QList<QByteArray> a = before.split('\n');
    const QList<QByteArray> b = after.split('\n');
    QCOMPARE(b.size(), a.size());
    QStringList differing;
    for (int k = 0; k < a.size(); ++k)
        if (a[k] != b[k])
            differing << QString::number(k + 1);
    QCOMPARE(differing, QStringList{"10"});
    QCOMPARE(b[9], QByteArray(" 4321 \r"));
    QVERIFY(fx.otherBoxes().isEmpty());
}

QTEST_MAIN(RoundTripTest)
#include "test_roundtrip.moc"
