// Version comparison and the update offers read from the network: the phone layout's version
// manifest and the release tag.
// Input: three versions, one per line, then the manifest's text.
#include "tests/fuzz/FuzzSupport.h"

#include "apps/desktop/src/platform/AppUpdateService.h"
#include "apps/desktop/src/platform/ReleaseChecker.h"
#include "apps/desktop/src/platform/VersionCompare.h"

#include <regex>

using namespace zp;

namespace {

// The length is passed along, so a zero byte inside the input does not end the text early; invalid
// UTF-8 turns into replacement characters.
QString text(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Checks that compareVersions behaves as an order, then that it ignores the spellings it should. A
// finding aborts, so each check can rely on the ones before it.
void checkOrder(const QString& a, const QString& b, const QString& c) {
    const int ab = compareVersions(a, b), ba = compareVersions(b, a);
    if (ab < -1 || ab > 1) fuzz::finding("a comparison outside -1..1");
    if (ab != -ba) fuzz::finding("comparing both ways disagrees");
    if (compareVersions(a, a) != 0) fuzz::finding("a version differs from itself");
    const int bc = compareVersions(b, c);
    // Only two steps in the same direction settle the third: if a is below b and b below c, both
    // give -1 and a against c must give -1 too. Mixed signs say nothing about a and c.
    if (ab == bc && ab != 0 && compareVersions(a, c) != ab) fuzz::finding("the order is not transitive");
    if (ab == 0 && bc == 0 && compareVersions(a, c) != 0) fuzz::finding("equal versions are not all equal");
    // What the comparison is said to tolerate.
    const QString t = a.trimmed();
    // After a plus sign, appended text would become part of the build suffix already there, so the
    // checks would not test what they name.
    if (!t.contains(u'+')) {
        if (compareVersions(t + QStringLiteral("+build.7"), a) != 0) fuzz::finding("a build suffix counts");
        if (compareVersions(t + QStringLiteral(".0"), a) != 0) fuzz::finding("a missing part is not 0");
        if (!t.startsWith(u'v') && !t.startsWith(u'V') && compareVersions(QStringLiteral("v") + t, a) != 0)
            fuzz::finding("a leading v counts");
    }
}

// Reads one manifest as a program of the given version would. No offer is an acceptable answer to
// a manifest; the rules below bind only an offer that was made.
void checkOffer(const QString& current, const QString& manifest) {
    const AppUpdateService service(current, QUrl(QStringLiteral("https://updates.invalid/zenplot/version.json")));
    const auto offer = service.parseManifest(manifest);
    if (offer != service.parseManifest(manifest)) fuzz::finding("the same manifest read twice differs");
    if (!offer) return;
    // Static, so the patterns are compiled once and not again for each input. regex_match needs
    // the whole text to fit, not just a part of it.
    static const std::regex version(kAppUpdateVersionPattern), digest(kAppUpdateSha256Pattern);
    if (!std::regex_match(offer->version.toStdString(), version)) fuzz::finding("an offer of a malformed version");
    if (compareVersions(offer->version, current) != 1) fuzz::finding("an offer of a version that is not newer");
    if (!offer->sha256 || !std::regex_match(offer->sha256->toStdString(), digest))
        fuzz::finding("an offer without a well-formed digest");
    // The size may be absent, but one that is given must be positive.
    if (offer->bytes && *offer->bytes <= 0) fuzz::finding("an offer of no bytes");
    // Strict parsing keeps QUrl from repairing a malformed address, which would hide it from the
    // check below.
    const QUrl url(offer->url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || (url.scheme() != "https" && url.scheme() != "http"))
        fuzz::finding("an offer of an address that is not a web address");
    if (offer->notes && offer->notes->trimmed() != *offer->notes) fuzz::finding("notes kept their outer blanks");
    // The offered version once installed is not offered again.
    if (AppUpdateService(offer->version, QUrl()).parseManifest(manifest))
        fuzz::finding("the installed version is offered again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzz::lines(input);
    if (parts.size() < 3) return 0;
    const QString a = text(parts[0]), b = text(parts[1]), c = text(parts[2]);
    checkOrder(a, b, c);
    // The rotated call puts b first, so the spelling checks, which look at the first argument
    // only, cover b as well.
    checkOrder(b, c, a);

    const ReleaseCheckResult release{ReleaseCheckStatus::newer, a};
    if (const auto latest = release.latestVersion()) {
        // Only a tag whose "v" is followed by another one reads as a different version.
        QString rest = a.trimmed();
        // One "v" is dropped here: "v1.2" leaves "1.2" and is compared, while "vv1.2" leaves
        // "v1.2" and is skipped.
        if (rest.startsWith(u'v') || rest.startsWith(u'V')) rest.remove(0, 1);
        rest = rest.trimmed();
        if (!rest.startsWith(u'v') && !rest.startsWith(u'V') && compareVersions(*latest, a) != 0)
            fuzz::finding("a release tag and its version compare unequal");
    }

    // The 3 stands for the line breaks after the versions. With exactly three lines the last break
    // is absent: "1\n2\n3" has 5 bytes and head is 6, so the manifest is empty and substr is not
    // called past the end.
    const std::size_t head = parts[0].size() + parts[1].size() + parts[2].size() + 3;
    const QString manifest = head <= input.size() ? text(input.substr(head)) : QString();
    checkOffer(a, manifest);
    // The manifest is read again as this program's own version, so it also meets a well-formed
    // current version when the first line is garbage.
    checkOffer(QString::fromLatin1(kAppVersion), manifest);
    return 0;
}
