// The serial port control's failure rules, against a simulated drive's
// pseudo-terminal.
#include "link/serialport.h"
#include "link/serialwindow.h"
#include "sim/scope.h"
#include "support/simlink.h"

#include <QTimer>

#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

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

// The port open on COM1 with the drive's unasked "abcdefgh" waiting in it.
bool OpenWithEightWaiting(hxsim::Simulator& sim, SerialPortControl& port)
{
    if (!StartOnCom1(sim) || !port.setPortOpen(true) || !sim.server().sendUnasked("abcdefgh"))
        return false;
    int waiting = 0;
    QElapsedTimer t;
    t.start();
    while ((port.InBufferCount(waiting), waiting < 8) && t.elapsed() < 5000)
        QTest::qWait(5);
    return waiting == 8;
}

// The read system calls that this thread has made so far (the kernel's
// count of them); -1 when the system does not keep one. One read of the
// count file is itself one such call, counted in the next look.
qint64 ReadCallsOfThisThread()
{
    const int fd = ::open("/proc/thread-self/io", O_RDONLY);
    if (fd < 0)
        return -1;
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    const QByteArray io(text, static_cast<qsizetype>(n));
    const qsizetype at = io.indexOf("syscr:");
    if (at < 0)
        return -1;
    bool ok = false;
    const qint64 calls = io.mid(at + 6, io.indexOf('\n', at) - at - 6).trimmed().toLongLong(&ok);
    return ok ? calls : -1;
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

    // The line carries both ways at once: a request queued while input waits
    // (a drive that streams) goes out with the next wait, whether that wait
    // ends at once on the input or waits for more, and its answer comes
    // after the input.
    void outputGoesOutWhileInputWaits_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::newRow("a wait of 0") << 0;
        QTest::newRow("a wait of 100 ms") << 100;
    }
    void outputGoesOutWhileInputWaits()
    {
        QFETCH(int, waitMs);
        hxsim::Simulator sim;
        SerialPortControl port;
        QVERIFY(OpenWithEightWaiting(sim, port));
        QVERIFY(port.Output(QByteArray::fromHex("010200")));
        QVERIFY(port.waitForInput(waitMs));
        int queued = -1;
        QVERIFY(port.OutBufferCount(queued));
        QCOMPARE(queued, 0);
        QByteArray got;
        for (;;) {
            QByteArray bytes;
            QVERIFY(port.Input(bytes));
            got += bytes;
            if (got.size() >= 14)
                break;
            QVERIFY2(port.waitForInput(1000), got.toHex(' ').constData());
        }
        QCOMPARE(got.toHex(' '), QByteArray("61 62 63 64 65 66 67 68 01 02 00 0c 80 8c"));
    }

    // What went out is on the line: dropping the output queue right after a
    // request went out (as the next try of a request does at once when its
    // try ended early) takes nothing back, however late the device hands the
    // bytes on (a pseudo-terminal hands them on from a kernel thread, late
    // on a busy machine). Fifty requests, the queue dropped the moment each
    // went out: the drive hears every one.
    void sentOutputStaysOnTheLine()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        QVERIFY(port.setPortOpen(true));
        QList<int> sent;
        for (int address = 300; address < 350; ++address) {
            QVERIFY(port.Output(QByteArray::fromHex("01") + char(address >> 8) + char(address & 0xFF)));
            port.waitForInput(0);
            int queued = -1;
            QVERIFY(port.OutBufferCount(queued));
            QCOMPARE(queued, 0);
            QVERIFY(port.setOutBufferCount(0));
            sent << address;
        }
        const auto heard = [&] {
            QList<int> addresses;
            for (const hxsim::Request& r : sim.drive().requests())
                addresses << r.address;
            return addresses;
        };
        QTRY_COMPARE_WITH_TIMEOUT(heard(), sent, 10000);
    }

    // A read takes at most the bytes asked for, oldest first, and leaves the
    // rest waiting; it never waits for more.
    void readTakesAtMostNBytes()
    {
        hxsim::Simulator sim;
        SerialPortControl port;
        QVERIFY(OpenWithEightWaiting(sim, port));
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

    // A polled port is woken by no byte: the port object's own listening
    // stays off while bytes stream in, from the open on, after a read that
    // empties the port object's buffer and after the input is dropped. (The
    // counter stands in for anyone who listens to the port object: it is
    // told each time the port object has taken input in.)
    void polledPortIsNotWokenByInput()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        int told = 0;
        port.setInputArrived([&] { ++told; });
        port.setPolled(true);
        QVERIFY(port.setPortOpen(true));
        const auto stream = [&](const QByteArray& bytes) {
            for (char c : bytes) {
                if (!sim.server().sendUnasked(QByteArray(1, c)))
                    return false;
                QTest::qWait(20);
            }
            QTest::qWait(100);
            return true;
        };

        QVERIFY(stream("open"));
        QCOMPARE(told, 0);
        QByteArray bytes;
        QVERIFY(port.Input(bytes));
        QCOMPARE(bytes, QByteArray("open"));

        QVERIFY(stream("input"));
        QCOMPARE(told, 0);
        QVERIFY(port.setInBufferCount(0));
        QVERIFY(port.Input(bytes));
        QVERIFY(bytes.isEmpty());

        QVERIFY(stream("dropped"));
        QCOMPARE(told, 0);
        QVERIFY(port.Input(bytes));
        QCOMPARE(bytes, QByteArray("dropped"));
    }

    // What the port object took in before the port was polled comes first,
    // before what waits on the device, and once it is taken the port object
    // does not listen again.
    void polledInputTakesThePortObjectsBytesFirst()
    {
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        int told = 0;
        port.setInputArrived([&] { ++told; });
        QVERIFY(port.setPortOpen(true));
        QVERIFY(sim.server().sendUnasked("ab"));
        QVERIFY(port.waitForInput(2000)); // taken into the port object
        port.setPolled(true);
        QVERIFY(sim.server().sendUnasked("cd"));
        int waiting = 0;
        QTRY_VERIFY((port.InBufferCount(waiting), waiting == 4));
        QTest::qWait(50);
        told = 0;
        QByteArray bytes;
        QVERIFY(port.Input(bytes));
        QCOMPARE(bytes, QByteArray("abcd"));

        for (const char* more : {"e", "f", "g"}) {
            QVERIFY(sim.server().sendUnasked(more));
            QTest::qWait(30);
        }
        QTest::qWait(100);
        QCOMPARE(told, 0);
        QVERIFY(port.Input(bytes));
        QCOMPARE(bytes, QByteArray("efg"));
    }

    // A polled read that gets less than it asked for has taken all that
    // waited: it ends there, one read of the device, instead of asking
    // again for what may come meanwhile.
    void polledShortReadEndsTheRead()
    {
        if (ReadCallsOfThisThread() < 0)
            QSKIP("the system keeps no count of a thread's reads");
        hxsim::Simulator sim;
        QVERIFY(StartOnCom1(sim));
        SerialPortControl port;
        port.setPolled(true);
        QVERIFY(port.setPortOpen(true));
        QVERIFY(sim.server().sendUnasked("abcdef"));
        int waiting = 0;
        QTRY_VERIFY((port.InBufferCount(waiting), waiting == 6));
        // The cost of a look at the count itself.
        const qint64 first = ReadCallsOfThisThread();
        const qint64 look = ReadCallsOfThisThread() - first;
        const qint64 before = ReadCallsOfThisThread();
        QByteArray bytes;
        QVERIFY(port.Input(bytes));
        const qint64 after = ReadCallsOfThisThread();
        QCOMPARE(bytes, QByteArray("abcdef"));
        QCOMPARE(after - before - look, qint64(1));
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
