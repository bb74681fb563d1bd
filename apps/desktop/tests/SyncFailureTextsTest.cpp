/*
 * Checks the words shown for sync and pairing failures. Exceptions of different types go in as
 * exception_ptr, and the text that comes out is compared with literal strings. The first test
 * covers the pairing text in both languages, the second the texts of the channel and scan kinds,
 * and the third puts the same failure through several places side by side, so a change in how a
 * failure is classified shows up across a whole row.
 */
#include "apps/desktop/src/foundation/l10n/AppLocalizations.h"
#include "apps/desktop/src/foundation/l10n/SyncFailureWords.h"
#include "apps/desktop/src/features/sync/SyncFailureTexts.h"
#include "core_sync/PairingService.h"
#include "core_sync/SyncClient.h"
#include "core_sync/SyncEngine.h"

#include <gtest/gtest.h>

#include <QSet>

#include <system_error>

using namespace zp;

namespace {

// An exception_ptr lets one table hold errors with no common base, even a thrown int or no error
// at all. The field what merely names the row when an expectation fails.
struct PairCase {
    const char* what;
    std::exception_ptr error;
    const char* english;
    const char* chinese;
};

} // namespace

TEST(SyncFailureTexts, PairErrorsByTypeAndCode) {
    // The type alone does not decide. A transport error without a status means nobody answered, so
    // the peer is unreachable; the same type with 500 means something did answer, so pairing
    // failed. Of the pairing codes here, bad_machine_code and bad_password have words of their own
    // and bad_signature falls back to the general text. The last two rows pin that fallback for a
    // thrown 42, which no handler for std::exception would catch, and for a null pointer, which
    // must be noticed before it is rethrown.
    const std::vector<PairCase> cases{
        {"no answer", std::make_exception_ptr(SyncTransportException("refused")), "Cannot reach the peer device",
         "连不上对方设备"},
        {"error answer", std::make_exception_ptr(SyncTransportException("bad", 500)), "Pairing failed", "配对失败"},
        {"timeout", std::make_exception_ptr(SyncTimeoutException("late")), "Cannot reach the peer device",
         "连不上对方设备"},
        {"socket", std::make_exception_ptr(std::system_error(std::make_error_code(std::errc::connection_refused))),
         "Cannot reach the peer device", "连不上对方设备"},
        {"code", std::make_exception_ptr(PairingException("bad_machine_code", "x")),
         "Machine code format is invalid, expected ABCD-EFGH-IJKL-MNOP", "机器码格式不对，应形如 ABCD-EFGH-IJKL-MNOP"},
        {"password", std::make_exception_ptr(PairingException("bad_password", "x")), "Incorrect password", "口令不正确"},
        {"other code", std::make_exception_ptr(PairingException("bad_signature", "x")), "Pairing failed", "配对失败"},
        {"run", std::make_exception_ptr(SyncRunException("unreachable", "x")), "Pairing failed", "配对失败"},
        {"channel", std::make_exception_ptr(SyncChannelException(SyncErrorKind::unauthorized, "x")), "Pairing failed",
         "配对失败"},
        {"not an exception", std::make_exception_ptr(42), "Pairing failed", "配对失败"},
        {"none", std::exception_ptr(), "Pairing failed", "配对失败"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(syncPairErrorText(AppLocalizations::en(), c.error), QString::fromUtf8(c.english));
        EXPECT_EQ(syncPairErrorText(AppLocalizations::zh(), c.error), QString::fromUtf8(c.chinese));
    }
}

TEST(SyncFailureTexts, EveryChannelAndScanKindHasItsOwnText) {
    const auto& en = AppLocalizations::en();
    EXPECT_EQ(syncChannelFailureText(en, SyncErrorKind::unauthorized),
              "The server rejected this user name or password (401).");
    EXPECT_EQ(syncChannelFailureText(AppLocalizations::zh(), SyncErrorKind::insufficientStorage),
              QString::fromUtf8("服务器剩余空间不足（507）。"));
    // Sets drop duplicates: if two of seven kinds shared a text, the size would be 6. A new kind
    // with its own text makes it 8, so the numbers below have to move along with the enums.
    QSet<QString> channel, scan;
    for (const auto& e : EnumTraits<SyncErrorKind>::entries) channel.insert(syncChannelFailureText(en, e.value));
    for (const auto& e : EnumTraits<DiscoveryFailureKind>::entries) scan.insert(syncScanFailureNotice(en, e.value));
    EXPECT_EQ(channel.size(), 7);
    EXPECT_EQ(scan.size(), 3);
    EXPECT_EQ(syncScanFailureNotice(en, DiscoveryFailureKind::bindFailed),
              "The discovery port is in use, so LAN discovery cannot start");
}

// One failure, classified once, read at every place that shows it: each place keeps its own
// words, and none can drift into classifying the failure differently.
TEST(SyncFailureTexts, EveryPlaceWordsTheSameClassification) {
    const auto& en = AppLocalizations::en();
    // The last four fields are the English texts expected at four places for the same error. Rows
    // are filled by position, so the order of the fields must match the table.
    struct Case {
        const char* what;
        std::exception_ptr error;
        const char* syncPage;
        const char* webDavCard;
        const char* phonePairing;
        const char* phoneWebDavPairing;
    };
    // Places differ in how finely they tell failures apart. A refused connection and a 500 read
    // differently on the sync page and the WebDAV card, but the same in both phone columns. A
    // time-out shares the sync page's words with a refused connection, while the card has a
    // separate text for it. The 401 row gets four different texts from one exception.
    const std::vector<Case> cases{
        {"no answer", std::make_exception_ptr(SyncTransportException("refused")), "Cannot reach the peer device",
         "Cannot reach the server — check the address and network.",
         "Cannot reach the desktop. Check the Wi-Fi and try again.",
         "Cannot reach the desktop. Check the Wi-Fi and try again."},
        {"error answer", std::make_exception_ptr(SyncTransportException("bad", 500)), "Pairing failed",
         "The server returned something that is not valid WebDAV.",
         "Cannot reach the desktop. Check the Wi-Fi and try again.",
         "Cannot reach the desktop. Check the Wi-Fi and try again."},
        {"time-out", std::make_exception_ptr(SyncTimeoutException("late")), "Cannot reach the peer device",
         "The connection timed out — check your network.", "Cannot reach the desktop. Check the Wi-Fi and try again.",
         "Cannot reach the desktop. Check the Wi-Fi and try again."},
        {"401", std::make_exception_ptr(SyncChannelException(SyncErrorKind::unauthorized, "401", 401)),
         "Pairing failed", "The server rejected this user name or password (401).", "Pairing failed. Try again.",
         "Cannot reach the desktop. Check the Wi-Fi and try again."},
        {"password", std::make_exception_ptr(PairingException("bad_password", "x")), "Incorrect password",
         "The server returned something that is not valid WebDAV.", "Wrong password.", "Wrong password."},
        {"version", std::make_exception_ptr(PairingException("bad_version", "x")), "Pairing failed",
         "The server returned something that is not valid WebDAV.", "Versions are not compatible. Update both ends.",
         "Versions are not compatible. Update both ends."},
        {"other code", std::make_exception_ptr(PairingException("bad_signature", "x")), "Pairing failed",
         "The server returned something that is not valid WebDAV.", "Pairing failed. Try again.",
         "Pairing failed. Check the server URL, account and passwords."},
        {"run refused", std::make_exception_ptr(SyncRunException("peer_busy", "x")), "Pairing failed",
         "The server returned something that is not valid WebDAV.", "Pairing failed. Try again.",
         "Cannot reach the desktop. Check the Wi-Fi and try again."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(syncPairErrorText(en, c.error), QString::fromUtf8(c.syncPage)) << c.what;
        // Held against the same column as the line before, so syncPairErrorText and the syncPage
        // place cannot come to differ for these errors.
        EXPECT_EQ(syncFailureText(en, c.error, SyncFailurePlace::syncPage), QString::fromUtf8(c.syncPage)) << c.what;
        EXPECT_EQ(syncFailureText(en, c.error, SyncFailurePlace::webDavCard), QString::fromUtf8(c.webDavCard)) << c.what;
        EXPECT_EQ(syncFailureText(en, c.error, SyncFailurePlace::phonePairing), QString::fromUtf8(c.phonePairing))
            << c.what;
        EXPECT_EQ(syncFailureText(en, c.error, SyncFailurePlace::phoneWebDavPairing),
                  QString::fromUtf8(c.phoneWebDavPairing))
            << c.what;
    }
    // The phone's words come from its own table, so a kept notice follows the language.
    const auto word = mobileSyncFailureWord(classifySyncFailure(PairingException("bad_password", "x")),
                                            SyncFailurePlace::phonePairing);
    // Must stop the test here when there is no word, because the next line calls through it.
    ASSERT_TRUE(word);
    // The word is a pointer to a member function, not a finished text. It was picked without
    // naming a language, and calling it on the Chinese strings gives the Chinese sentence.
    EXPECT_EQ((static_cast<const MobileSyncStrings&>(AppLocalizations::zh()).*word)(), QString::fromUtf8("口令不正确。"));
    // The sync page has no entry in the phone's table, so the lookup gives null instead of
    // borrowing a phone text.
    EXPECT_FALSE(mobileSyncFailureWord(SyncFailure::unreachable, SyncFailurePlace::syncPage));
    // The same kind reads differently by place: syncScanFailureNotice above ends with "so LAN
    // discovery cannot start", the phone's scan with "so the scan cannot start".
    EXPECT_EQ(syncFailureText(en, std::make_exception_ptr(DiscoveryException(DiscoveryFailureKind::bindFailed, "x")),
                              SyncFailurePlace::phoneScan),
              "The discovery port is in use, so the scan cannot start.");
    // An error of no sync type still gets words: at the scan place it falls back to the general
    // scan failure text.
    EXPECT_EQ(syncFailureText(en, std::make_exception_ptr(std::runtime_error("x")), SyncFailurePlace::scan),
              en.syncScanFailed());
}
