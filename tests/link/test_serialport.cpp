// The serial port control's failure rules, against a simulated drive's
// pseudo-terminal.
#include "link/serialport.h"
#include "link/serialwindow.h"
#include "sim/scope.h"
#include "support/simlink.h"

#include <QTimer>

#include <QTemporaryDir>
#include <QtTest>

using namespace hx;

namespace {

// Starts the drive and names its device as COM1.
bool StartOnCom1(hxsim::Simulator& sim)
{
    if (!sim.start())
        return false;
    qputenv("HXLOADER_COM1", sim.devicePath().toLocal8Bit());
    return true;
}

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void startsOnComOneAndClosed()
    {
        SerialPortControl port;
        QCOMPARE(port.CommPort(), 1);
        QVERIFY(!port.PortOpen());
    }

    void closedPortOperationsFail()
    {
        SerialPortControl port;
        QByteArray bytes = "stale";
        int count = -1;
        QVERIFY(!port.Input(bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(!port.Output("x"));
        QVERIFY(!port.InBufferCount(count));
        QVERIFY(!port.setOutBufferCount(0));
        QVERIFY(!port.setInBufferCount(0));
        QVERIFY(!port.errorText().isEmpty());
    }

    void portNumberCannotChangeWhileOpen()
    {
        hxsim::Simulator sim;
        QVERIFY(sim.start());
        qputenv("HXLOADER_COM3", sim.devicePath().toLocal8Bit());
        SerialPortControl port;
        QVERIFY(port.setCommPort(3));
        QVERIFY(port.setPortOpen(true));
        QVERIFY(!port.setCommPort(2));
        QCOMPARE(port.CommPort(), 3);
        QVERIFY(port.setPortOpen(false));
        QVERIFY(port.setCommPort(2));
    }

    void missingDeviceFailsToOpen()
    {
        QTemporaryDir dir;
        qputenv("HXLOADER_COM4", (dir.path() + "/no-such-port").toLocal8Bit());
        SerialPortControl port;
        QVERIFY(port.setCommPort(4));
        QVERIFY(!port.setPortOpen(true));
        QVERIFY(!port.PortOpen());
        QVERIFY(port.errorText().contains("COM4"));
    }

    void heldPortFailsToOpenAgain()
    {
        hxsim::Simulator sim;
        QVERIFY(sim.start());
        QTemporaryDir dir;
        const QString alias = dir.path() + "/alias";
        QVERIFY(QFile::link(sim.devicePath(), alias));
        qputenv("HXLOADER_COM1", sim.devicePath().toLocal8Bit());
        qputenv("HXLOADER_COM2", alias.toLocal8Bit());
        SerialPortControl first, second, third;
        QVERIFY(first.setPortOpen(true));
        QVERIFY(!second.setPortOpen(true)); // same name
        QVERIFY(third.setCommPort(2));
        QVERIFY(!third.setPortOpen(true)); // same device by another name
        QVERIFY(first.setPortOpen(false));
        QVERIFY(second.setPortOpen(true)); // free again
    }

    void inputReturnsEverythingWaitingWithoutWaiting()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        QVERIFY(port.setPortOpen(true));
        QByteArray bytes;
        QVERIFY(port.Input(bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(port.Output(QByteArray::fromHex("010200")));
        QByteArray got;
        while (got.size() < 6 && port.waitForInput(1000)) {
            QVERIFY(port.Input(bytes));
            got += bytes;
        }
        QCOMPARE(got.toHex(), QByteArray("0102000c808c"));
    }

    // A read takes at most the bytes asked for, oldest first, and leaves the
    // rest waiting; it never waits for more.
    void readTakesAtMostNBytes()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        QVERIFY(port.setPortOpen(true));
        QVERIFY(sim.server().sendUnasked("abcdefgh"));
        int waiting = 0;
        QTRY_VERIFY((port.InBufferCount(waiting), waiting == 8));
        QByteArray bytes;
        QVERIFY(port.Read(3, bytes));
        QCOMPARE(bytes, QByteArray("abc"));
        QVERIFY(port.Read(0, bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(port.Read(100, bytes));
        QCOMPARE(bytes, QByteArray("defgh"));
        QVERIFY(port.Read(100, bytes));
        QVERIFY(bytes.isEmpty());
        QVERIFY(port.setPortOpen(false));
        QVERIFY(!port.Read(1, bytes));
    }

    // Input that arrives while the program idles is told from the event
    // loop; a closed port tells nothing more.
    void inputArrivedIsNotified()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        QByteArray got;
        int calls = 0;
        port.setInputArrived([&] {
            ++calls;
            QByteArray bytes;
            port.Input(bytes);
            got += bytes;
        });
        QVERIFY(port.setPortOpen(true));
        QVERIFY(sim.server().sendUnasked("xyz"));
        QTRY_COMPARE(got, QByteArray("xyz"));
        QVERIFY(calls >= 1);
        QVERIFY(port.setPortOpen(false));
        const int before = calls;
        QVERIFY(sim.server().sendUnasked("more"));
        QTest::qWait(100);
        QCOMPARE(calls, before);
    }

    // Reads of this class and the port object's own listening take turns
    // on a busy line: a look that finds the bytes gone is no hang-up, and
    // every byte arrives once, in order.
    void busyLineStaysOpen()
    {
        hxsim::Simulator sim;
        auto& stream = hxsim::ScopeStream::attach(sim.drive(), sim.server());
        hxsim::ScopeStream::Waveform ramp;
        ramp.wave = hxsim::ScopeStream::Wave::Ramp;
        stream.setWaveform(ramp);
        stream.setSampleUs(200);
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        QByteArray got;
        const auto take = [&] {
            QByteArray bytes;
            port.Input(bytes);
            got += bytes;
        };
        port.setInputArrived(take);
        QVERIFY(port.setPortOpen(true));
        stream.setCase(hxsim::ScopeStream::Case::FromStart);
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, take);
        reader.start(1);
        QTest::qWait(1500);
        reader.stop();
        QVERIFY2(port.PortOpen(), qPrintable(port.errorText()));
        QVERIFY(got.size() > 1000);
        for (int i = 1; i < got.size(); ++i)
            QVERIFY(static_cast<uint8_t>(got[i]) == static_cast<uint8_t>(static_cast<uint8_t>(got[i - 1]) + 1));
    }

    // The program's two controls share the held-device guard: the
    // oscilloscope's channel cannot take the device while the program's port
    // holds it, and takes it once that port is closed.
    void bothControlsShareTheGuard()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        QVERIFY(MSComm1().setPortOpen(true));
        QVERIFY(CWSerial1().setCommPort(1));
        QVERIFY(!CWSerial1().setPortOpen(true));
        QVERIFY(CWSerial1().errorText().contains("already in use"));
        QVERIFY(MSComm1().setPortOpen(false));
        QVERIFY(CWSerial1().setPortOpen(true));
        QVERIFY(!MSComm1().setPortOpen(true));
        QVERIFY(CWSerial1().setPortOpen(false));
        SerialPortWindow::release();
    }
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "test_serialport.moc"
