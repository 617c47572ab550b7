/*
 * Checks that Appearance takes light or dark from a desktop portal's Read reply, and otherwise
 * from the platform window's colour. A global environment starts a private dbus-daemon and exports
 * its address before the tests run, so the application's session connection lands there instead of
 * on the user's own bus. A test first decides whether the fake portal owns the service name and
 * what it replies, and then constructs Appearance. The fake is shared by the tests, so each
 * fixture gives the name back and restores the application palette when it ends.
 */
#include "PalemDesign/Environment/Appearance.h"
#include "Tests/Support/ViewTesting.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using palem::Appearance;
using palem::AppearanceKind;

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");

// How the fake portal answers a read of the colour scheme.
enum class Answer { doubleWrapped, singleWrapped, text, error };

// The desktop portal's settings object, answering from whatever thread the bus delivers on.
class FakePortal : public QDBusVirtualObject {
public:
    // Runs on the test's thread while handleMessage may run on the portal's, so the kind of reply
    // and its number change together under the lock.
    void answer(Answer answer, unsigned scheme) {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
        scheme_ = scheme;
    }
    int reads() const { return reads_; }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false tells Qt that the message was not handled here, so it is neither counted
        // nor answered by the fake. The group and key are not looked at: a Read of any setting
        // gets the same answer.
        if (message.interface() != portalSettings || message.member() != "Read")
            return false;
        // Counted before the reply goes out, so a caller that already has its answer is included
        // in reads().
        ++reads_;
        const std::lock_guard lock(mutex_);
        const QVariant scheme = QVariant::fromValue(scheme_);
        switch (answer_) {
        case Answer::doubleWrapped:
            // Two QDBusVariant layers put a variant inside a variant on the wire, with the
            // unsigned number innermost. The case below sends one layer, and both have to give the
            // same result.
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(scheme))))));
            break;
        case Answer::singleWrapped:
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(scheme))));
            break;
        case Answer::text:
            // The call succeeds but carries a string, a different failure from the error reply
            // below: the caller has to look at the type and not just at whether the read worked.
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(QStringLiteral("prefer-dark")))));
            break;
        case Answer::error:
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.portal.Error.NotFound"), "no such key"));
            break;
        }
        return true;
    }

private:
    std::mutex mutex_;
    Answer answer_ = Answer::doubleWrapped;
    unsigned scheme_ = 0;
    std::atomic<int> reads_ = 0;
};

// A private session bus (a real dbus-daemon) for the whole program, which the application's
// session connection uses, with the fake portal on a connection of its own.
class PrivateSessionBus : public ::testing::Environment {
public:
    void SetUp() override {
        // Without forking, the daemon stays this QProcess's child, so TearDown can kill it. It
        // prints its address to standard output, where readLine() below picks it up.
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        // On failure address stays empty, which PortalTest::SetUp takes as the reason to skip.
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000))
            return;
        address = QString::fromUtf8(daemon_.readLine()).trimmed();
        // Has to be set before the first use of QDBusConnection::sessionBus(), because Qt opens
        // that connection once and then keeps it.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
        // The application's read blocks the main thread, so the portal answers from its own.
        portal = new FakePortal;
        portal->moveToThread(&portalThread_);
        portalThread_.start();
        portalConnection().registerVirtualObject(portalPath, portal);
    }

    // The order matters: the object leaves the bus first, then the thread's event loop ends and is
    // joined, and only then is the portal deleted from this thread, when no call can still be
    // running in it.
    void TearDown() override {
        if (portal) {
            portalConnection().unregisterObject(portalPath);
            portalThread_.quit();
            portalThread_.wait();
            delete portal;
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }

    // Qt keeps connections by name, so the first call opens this one and later calls get the same
    // one back. The object, the service name and the sent signals therefore share one sender on
    // the bus.
    static QDBusConnection portalConnection() {
        return QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"));
    }

    static inline QString address;
    static inline FakePortal* portal = nullptr;

private:
    QProcess daemon_;
    QThread portalThread_;
};

// The initializer runs before main, so the environment is registered by the time the tests start.
// GoogleTest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const sessionBus =
    ::testing::AddGlobalTestEnvironment(new PrivateSessionBus);

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (PrivateSessionBus::address.isEmpty())
            GTEST_SKIP() << "dbus-daemon did not start";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    // Without giving the name back, a row that offers no portal would still find the one from an
    // earlier row. Releasing a name that was never claimed does no harm.
    void TearDown() override {
        PrivateSessionBus::portalConnection().unregisterService(portalService);
        QApplication::setPalette(savedPalette);
    }

    static void offerPortal() {
        ASSERT_TRUE(PrivateSessionBus::portalConnection().registerService(portalService));
    }
    // Changes the Window role in a copy of the current palette, so the other roles keep their
    // colours.
    static void setPlatformWindow(const QColor& window) {
        QPalette platform = QApplication::palette();
        platform.setColor(QPalette::Window, window);
        QApplication::setPalette(platform);
    }

    FakePortal& portal = *PrivateSessionBus::portal;
    // Taken while the fixture is constructed, before the test body changes the palette.
    const QPalette savedPalette = QApplication::palette();
};

struct PortalRow {
    const char* name;
    bool offered;
    Answer answer;
    unsigned scheme;
    // The platform's own window, which decides when the portal does not.
    QColor platformWindow;
    AppearanceKind expected;
};

void PrintTo(const PortalRow& row, std::ostream* out) {
    *out << row.name;
}

class PortalReadingTest : public PortalTest, public ::testing::WithParamInterface<PortalRow> {};

TEST_P(PortalReadingTest, ReadsTheColourSchemeElseJudgesTheWindow) {
    const PortalRow& row = GetParam();
    setPlatformWindow(row.platformWindow);
    if (row.offered)
        offerPortal();
    portal.answer(row.answer, row.scheme);

    // The window, the name and the answer have to be in place by now. No event loop turn follows
    // before kind() is checked, so the constructor itself must have settled the result.
    Appearance appearance;

    EXPECT_EQ(appearance.kind(), row.expected);
}

const QColor lightWindow(236, 236, 236);
const QColor darkWindow(35, 35, 38);

// Where the portal decides, the window points the other way, so a right result cannot come from
// the window: scheme 1 gives dark over 236, 236, 236, and 0 or 2 gives light over 35, 35, 38. The
// last two rows set scheme 1 with no portal offered, and NoPortalIsJudgedLight shows that this
// answer is not reached.
const PortalRow portalRows[] = {
    {"DarkWrappedTwice", true, Answer::doubleWrapped, 1, lightWindow, AppearanceKind::dark},
    {"DarkWrappedOnce", true, Answer::singleWrapped, 1, lightWindow, AppearanceKind::dark},
    {"NoPreference", true, Answer::doubleWrapped, 0, darkWindow, AppearanceKind::light},
    {"PreferLight", true, Answer::singleWrapped, 2, darkWindow, AppearanceKind::light},
    {"NotANumberIsJudged", true, Answer::text, 0, darkWindow, AppearanceKind::dark},
    {"ErrorIsJudged", true, Answer::error, 0, darkWindow, AppearanceKind::dark},
    {"NoPortalIsJudgedDark", false, Answer::doubleWrapped, 1, darkWindow, AppearanceKind::dark},
    {"NoPortalIsJudgedLight", false, Answer::doubleWrapped, 1, lightWindow, AppearanceKind::light},
};

INSTANTIATE_TEST_SUITE_P(Portal, PortalReadingTest, ::testing::ValuesIn(portalRows),
                         [](const auto& info) { return std::string(info.param.name); });

// The signal carries the group, the key and the value in a single variant layer.
QDBusMessage settingChanged(const QString& group, const QString& key, unsigned value) {
    QDBusMessage signal =
        QDBusMessage::createSignal(portalPath, portalSettings, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(QVariant::fromValue(value)));
    return signal;
}

TEST_F(PortalTest, FollowsTheColourSchemeWhenThePortalAnnouncesIt) {
    offerPortal();
    portal.answer(Answer::doubleWrapped, 0);
    Appearance appearance;
    ASSERT_EQ(appearance.kind(), AppearanceKind::light);
    QDBusConnection connection = PrivateSessionBus::portalConnection();

    // Changed before the signal is sent, because Appearance reads the scheme again when told of a
    // change and would otherwise still get 0.
    portal.answer(Answer::doubleWrapped, 1);
    const int readsBefore = portal.reads();
    // The bus keeps the order of messages from one sender, so this signal arrives before the
    // colour scheme's. Had it caused a read of its own, the count would be two higher by the time
    // the kind turns dark.
    connection.send(settingChanged("org.freedesktop.appearance", "accent-color", 1));
    connection.send(settingChanged("org.freedesktop.appearance", "color-scheme", 1));

    // A real bus daemon carries the signal, so this waits on the real clock.
    EXPECT_TRUE(QTest::qWaitFor([&] { return appearance.kind() == AppearanceKind::dark; }, 5000));
    EXPECT_EQ(portal.reads(), readsBefore + 1) << "only the colour scheme is read again";
}

} // namespace
