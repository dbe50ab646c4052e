/*
 * Tests SingleInstance, where one launch per data folder claims the primary role and later
 * launches hand it an optional file. XDG_RUNTIME_DIR is pointed at a temporary folder for each
 * test and cleared afterwards, so what is created there stays inside the test.
 */
#include "app/ui/SingleInstance.h"

#include "support/Futures.h"
#include "support/TestApplication.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

#include <gtest/gtest.h>

namespace {

class SingleInstanceTest : public testing::Test {
protected:
    void SetUp() override {
        ensureApplication();
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    }
    void TearDown() override { qunsetenv("XDG_RUNTIME_DIR"); }

    QTemporaryDir runtime;
    QTemporaryDir data;
};

TEST_F(SingleInstanceTest, ALaterLaunchHandsItsRequestToThePrimaryOfTheSameFolder) {
    SingleInstance primary(data.path());
    ASSERT_TRUE(primary.claim());
    std::vector<std::optional<QUrl>> received;
    QObject::connect(&primary, &SingleInstance::activationRequested,
                     [&](const std::optional<QUrl>& file) { received.push_back(file); });

    // The same folder, spelled differently.
    SingleInstance later(data.path() + QStringLiteral("/./"));
    EXPECT_FALSE(later.claim());
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/home/anna/Scaricati/Verbi irregolari è #1.quenda"));
    // The primary answers on this thread's event loop, so the later launch waits on another thread.
    EXPECT_TRUE(waitFor(QtConcurrent::run([&] { return later.handOff(file); })).result());
    EXPECT_TRUE(waitFor(QtConcurrent::run([&] { return later.handOff(std::nullopt); })).result());
    // Both requests arrive in order, the one without a file as nullopt.
    EXPECT_EQ(received, (std::vector<std::optional<QUrl>>{file, std::nullopt}));

    QTemporaryDir otherData;
    SingleInstance other(otherData.path());
    EXPECT_TRUE(other.claim());
    // A different data folder claims on its own and gets a different server name.
    EXPECT_NE(other.serverName(), primary.serverName());
}

TEST_F(SingleInstanceTest, ASocketLeftBehindIsTakenOver) {
    {
        // The server name is used as a file path; a plain file written there imitates one left by
        // a primary that did not shut down.
        QFile leftover(SingleInstance(data.path()).serverName());
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    }
    SingleInstance primary(data.path());
    EXPECT_TRUE(primary.claim());
}

} // namespace
