// The serial port control's failure rules, against a simulated drive's
// pseudo-terminal.
#include "link/serialport.h"
#include "support/simlink.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace hx;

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
        QVERIFY(sim.start());
        qputenv("HXLOADER_COM1", sim.devicePath().toLocal8Bit());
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
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "test_serialport.moc"
