// Writes the fuzz inputs that are made rather than found:
//   zenplot_fuzz_inputs seeds DIR        the seed corpus, one folder per surface
//   zenplot_fuzz_inputs regressions DIR  one input per fault found (committed under
//                                        tests/fuzz/regressions)
#include "core_db/ZenPlotDatabase.h"
#include "core_db/tests/OldSchemaFile.h"
#include "embedding/StandardCodec.h"

#include <QVariantList>
#include <QVariantMap>

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every plain-text seed goes through here. The parent folder is made on demand and an existing
// file is replaced, so a second run over the same DIR gives the same inputs. Failures are thrown
// and end the run in main.
void write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open ends here too: it sets the stream's fail state, and the write after it does
    // nothing.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The size is passed along because encoded messages contain zero bytes; built from the pointer
// alone, the string would end at the first one.
std::string bytesOf(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// Runs one or several statements separated by semicolons and drops any rows they return. The first
// failing statement stops the rest.
void exec(sqlite3* db, const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite and must be copied before it is freed. It can also be
        // null, hence the "?".
        std::string msg = err ? err : "?";
        sqlite3_free(err);
        throw std::runtime_error(sql + ": " + msg);
    }
}

// Runs the statements on the finished file, then packs it into the smallest pages, without
// a write-ahead log, so that one file holds the whole database.
void finish(const fs::path& file, const std::string& sql = {}) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open " + file.string());
    // This has to come before the page size: SQLite does not change the page size of a database in
    // write-ahead-log mode.
    exec(db, "PRAGMA journal_mode = DELETE;");
    // The caller's changes go in before VACUUM, so the rebuilt file already contains them.
    if (!sql.empty()) exec(db, sql);
    // On an existing database the new page size takes effect only when VACUUM rebuilds the file,
    // so the two belong together in this order. 512 bytes is the smallest page SQLite accepts.
    exec(db, "PRAGMA page_size = 512; VACUUM;");
    sqlite3_close(db);
}

// A file of the given version made by the tests' old-schema writer, with one row per table.
void oldFile(const fs::path& file, int version, const std::string& sql = {}) {
    fs::create_directories(file.parent_path());
    // The side files go as well, since a log left by an earlier run must not be paired with the
    // new database. Removing a file that does not exist is no error.
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(file.string() + s);
    zp::test::makeOldFile(file, version);
    finish(file, sql);
}

// Unlike oldFile, this lets the program's own database class create the file, so the seed follows
// the current schema without a version number here.
void currentFile(const fs::path& file) {
    fs::create_directories(file.parent_path());
    for (const char* s : {"", "-wal", "-shm"}) fs::remove(file.string() + s);
    {
        // The inner scope ends this object before finish opens the same file: leaving write-ahead
        // logging and VACUUM both need the file without another user.
        zp::ZenPlotDatabase db(file);
        db.select("SELECT 1");
    }
    finish(file);
}

// Each level is two bytes, a list tag and a count of one; the closing zero byte is the null inside
// the innermost list. For n = 2 that gives 0c 01 0c 01 00. Writing the bytes directly means no
// nested value of that depth has to be built first.
QByteArray nestedLists(int n) { return QByteArray("\x0c\x01", 2).repeated(n) + QByteArray(1, '\0'); }

// The LAN server's requests, the WebDAV share's files and pairing links.
void syncTransportSeeds(const fs::path& dir) {
    // Used twice below: as the body of a LAN sync request and as the plain text of a WebDAV batch.
    const std::string request = R"({"v":1,"cursor":{"lamport":0,"deviceId":""},"deviceId":"dev-b","ops":[)"
                                R"({"entityTable":"todo","entityId":"t1","op":"upsert","payload":{"title":"提醒",)"
                                R"("done":0},"lamport":3,"deviceId":"dev-b","createdAt":1000}]})";
    // The lan_request inputs are a method and path, optional header lines, an empty line and then
    // the body.
    write(dir / "lan_request/hello", "GET /zenplot/hello\n\n");
    write(dir / "lan_request/sync", "POST /zenplot/sync\n\n" + request);
    write(dir / "lan_request/sync-unsigned", "POST /zenplot/sync\nX-Zenplot-Sig: 00\nX-Zenplot-Nonce: n\n\n{}");
    write(dir / "lan_request/pair", "POST /zenplot/pair\nContent-Type: application/json\n\n"
                                    R"({"v":1,"machineCode":"abcdefghjklmnpqr","password":"pw","deviceId":"d"})");
    write(dir / "lan_request/pair-seed", "POST /zenplot/pair\n\n"
                                         R"({"v":1,"deviceId":"d","nonce":"n","machineCode":"ABCD","webdav":{}})");
    // The body keeps its chunk framing: a chunk of 5 bytes, "hello", then the zero chunk that ends
    // it. The method and the trailing slash also differ from the plain hello request.
    write(dir / "lan_request/other-path", "PUT /zenplot/hello/\nTransfer-Encoding: chunked\n\n5\r\nhello\r\n0\r\n\r\n");

    // The first letter of each webdav_files input is the kind byte that the harness strips and
    // switches on. This listing holds the folder itself, an ordinary batch name, and a name whose
    // percent-encoded "../" would climb out of the folder, which the harness checks for.
    write(dir / "webdav_files/listing",
          "l<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\"><d:response><d:href>/dav/in/</d:href>"
          "<d:propstat><d:prop><d:resourcetype><d:collection/></d:resourcetype></d:prop></d:propstat></d:response>"
          "<d:response><d:href>/dav/in/000001.zenops</d:href></d:response>"
          "<d:response><d:href>/dav/in/%2E%2E%2F000002.zenops</d:href></d:response></d:multistatus>");
    write(dir / "webdav_files/device", R"(d{"deviceId":"dev-b","machineCode":"EEEEFFFFGGGGHHHH","displayName":"",)"
                                       R"("protocolVersion":1,"spoolVersion":1,"pullCursor":"9|dev-a","updatedAt":1})");
    write(dir / "webdav_files/pair", R"(p{"salt":"AAAAAAAAAAAAAAAAAAAAAA==","keyCheck":"00","displayName":"PC","updatedAt":1})");
    // Kind 's' makes the harness seal this text with its own key first. A mutated request
    // therefore still decrypts and reaches the JSON and record readers, where a mutated envelope
    // would mostly stop at the authentication check.
    write(dir / "webdav_files/batch-sealed", "s" + request);
    write(dir / "webdav_files/batch-stored", R"(b{"iv":"AAAAAAAAAAAAAAAA","ct":"tYU2H3dRFg==","mac":"D1+rh+nMhCmUz0NybmUneg=="})");

    // The base64 padding "=" is written as %3D because the key travels as a query value.
    const std::string key = "AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQE%3D";
    write(dir / "pair_link/link", "zenplot://pair?v=1&host=127.0.0.1&port=41338&mc=ABCD-EFGH-JKLM-NPQR&did=dev-a"
                                  "&name=PC&salt=AAAAAAAAAAAAAAAAAAAAAA%3D%3D&key=" + key + "&exp=99999999999999");
    write(dir / "pair_link/expired", "zenplot://pair?v=1&host=h&port=1&mc=m&did=d&salt=s&key=" + key + "&exp=1");
    // The harness sends each input raw on the deep-link channel, so an already encoded call
    // exercises the decoding there. The spaces around the link matter: a delivered link must
    // arrive trimmed.
    write(dir / "pair_link/call", bytesOf(zp::embedding::StandardMethodCodec::encodeMethodCall(
                                      {QStringLiteral("onDeepLink"), QStringLiteral(" zenplot://pair?v=1 ")})));
}

// Section title, web address, then the handout.
void handoutSeeds(const fs::path& dir) {
    write(dir / "handout/course",
          "Verbs（2/3）\nhttps://example.org/course/words.md\n# Course\n## Verbs\nintro **bold** `code` [link](u)\n"
          "- a\n- b\n1. one\n2） two\n> quote\n>\n![pic](img/p.png)\n### deeper\n## Nouns\nmore");
    // An empty address line, then a byte order mark directly before the heading, CRLF line ends,
    // code nested in bold, and a heading without text.
    write(dir / "handout/bom-crlf", "Verbs\n\n\xEF\xBB\xBF## Verbs\r\n\r\n**a `b` c** [x](y)\r\n## \r\nafter");
    // The title occurs only as a first-level heading, not as the second-level one used in the
    // other samples.
    write(dir / "handout/no-section", "Verbs\n\n# Verbs\ntext");
    write(dir / "handout/empty-section", "Verbs\nfile:///tmp/h.md\n## Verbs\n\n## Next\nx");
    write(dir / "handout/blank", "Verbs\n\n \t\n");
}

// Three versions, then the version manifest.
void appUpdateSeeds(const fs::path& dir) {
    // A SHA-256 digest in hex is 64 digits long.
    const std::string digest(64, 'a');
    // The platform entry has its own version, 9.9.9, which disagrees with the 1.0 at the top
    // level.
    write(dir / "app_update/offer",
          "1.2.3\nv1.2.4+build\n1.10\n{\"version\":\"1.0\",\"notes\":\" what changed \",\"platforms\":{\"android-arm64\":"
          "{\"version\":\"9.9.9\",\"url\":\"https://example.org/z.apk\",\"bytes\":123,\"sha256\":\"" + digest + "\"}}}");
    // The looser spellings: a byte count given as text with a plus sign, a URL with spaces around
    // it, and an upper-case digest.
    write(dir / "app_update/text-size",
          "0.0.1\n1\n1.0.0\n{\"version\":\"2.0\",\"platforms\":{\"android-arm64\":{\"url\":\" http://h/p \","
          "\"bytes\":\"+456\",\"sha256\":\"" + std::string(64, 'F') + "\"}}}");
    write(dir / "app_update/no-digest",
          "V2\n2.0\n2.0.0.0.1\n{\"platforms\":{\"android-arm64\":{\"version\":\"99\",\"url\":\"ftp://h/p\"}}}");
    // The first version part is the largest signed 64-bit integer, the third version is empty, and
    // the manifest breaks off in the middle.
    write(dir / "app_update/not-json", "9223372036854775807.1\n-1.x\n\n{\"platforms\":");
}

// Nothing is cleared beforehand: files of the same name are replaced, but a seed that is renamed
// or dropped here stays in DIR from earlier runs.
void seeds(const fs::path& dir) {
    using zp::embedding::StandardMessageCodec;
    using zp::embedding::StandardMethodCodec;
    // 2^40 does not fit in 32 bits, so the integer needs the codec's 64-bit form. The byte array
    // needs its explicit length because it starts with a zero byte.
    const QVariantMap map{{"title", "提醒"}, {"at", qint64(1) << 40}, {"ratio", 0.5},
                          {"items", QVariantList{true, QVariant(), QByteArray("\x00\xff", 2)}}};
    write(dir / "codec/map", bytesOf(StandardMessageCodec::encode(map)));
    write(dir / "codec/list", bytesOf(StandardMessageCodec::encode(QVariantList{qint64(-2), QString("x"), 2.25})));
    write(dir / "codec/call", bytesOf(StandardMethodCodec::encodeMethodCall({"bubble", map})));
    write(dir / "codec/success", bytesOf(StandardMethodCodec::encodeSuccessEnvelope(true)));
    write(dir / "codec/error", bytesOf(StandardMethodCodec::encodeErrorEnvelope("bad_args", "needs a title")));
    // Exactly the codec's own depth limit; the regression input uses the same builder far beyond
    // it.
    write(dir / "codec/nested", bytesOf(nestedLists(zp::embedding::StandardMessageCodec::maxDepth)));

    // A date, then a minute. 1439 is the last minute of a day, so 1440 and -1 sit just outside on
    // either side.
    write(dir / "dates/padded", "2025-01-05\n600");
    write(dir / "dates/unpadded", "2025-1-5\n1440");
    write(dir / "dates/leap", "2024-02-29\n-1");
    write(dir / "dates/not-a-day", "2025-02-30\n0");
    write(dir / "dates/small-year", "0999-12-31\n1439");

    // The lines follow the order of kKeys in the preferences harness, so inserting or moving a key
    // there shifts the meaning of every later line here. The hours, " 7 " and "+22", carry a space
    // and a sign on purpose.
    write(dir / "preferences/all-set", "dark\nen\n1\n 7 \n+22\ncompact\nmonth\nblue\nlist");
    write(dir / "preferences/defaults", "\n\n\n\n\n\n\n\n");
    // Start hour -3 and end hour 99 are out of range, while the harness demands a start within
    // 0..23 and an end after it, at most 24.
    write(dir / "preferences/odd", "System\nfr\ntrue\n-3\n99\nroomy\nyear\ngreen\nquadrant");

    // 31 minutes make 31 / 15 = 2 full pieces and one for the remainder, so the harness expects 3.
    write(dir / "learning_split/plain", "a\nT\n31");
    // The "#" marks an id that is already a piece, so the section must come back whole although 40
    // minutes exceed 15.
    write(dir / "learning_split/cut", "a#1\nT\n40");
    write(dir / "learning_split/empty", "a\nT\n0");

    for (int v : {1, 4, 6, 11, 13}) oldFile(dir / ("db_open/v" + std::to_string(v) + ".db"), v);
    currentFile(dir / "db_open/current.db");

    currentFile(dir / "snapshot_restore/current.db");
    oldFile(dir / "snapshot_restore/v6.db", 6);
    write(dir / "snapshot_restore/not-a-database.db", "not a database");

    // The harness hands each of these texts to every record reader, so a request is also read as a
    // reply, a pairing message and so on.
    write(dir / "sync_wire/request",
          R"({"v":1,"cursor":{"lamport":2,"deviceId":"dev-b"},"ops":[{"entityTable":"todo","entityId":"t1",)"
          R"("op":"upsert","payload":{"title":"提醒","done":0},"lamport":3,"deviceId":"dev-a","createdAt":1000}]})");
    write(dir / "sync_wire/reply", R"({"v":1,"ok":false,"cursor":{"lamport":0,"deviceId":""},"applied":0,)"
                                   R"("conflicts":0,"ops":[],"error":"unauthorized"})");
    write(dir / "sync_wire/pair", R"({"ok":true,"deviceId":"d","machineCode":"W7WY-DIWY-RK7Q-QKYN",)"
                                  R"("salt":"AAAAAAAAAAAAAAAAAAAAAA==","protocolVersion":1,"webdav":{}})");
    write(dir / "sync_wire/envelope", R"({"iv":"AAAAAAAAAAAAAAAA","ct":"tYU2H3dRFg==","mac":"D1+rh+nMhCmUz0NybmUneg=="})");
    // The lamport is a fraction here, where the other samples have whole numbers.
    write(dir / "sync_wire/discovery", R"({"v":1,"deviceId":"d","machineCode":"m","displayName":"PC",)"
                                       R"("httpPort":41338,"protocolVersion":1,"lamport":7.9})");

    // One batch per line: inserts, merges into seeded rows, a conflict with a local change,
    // a check-in before its habit, refused and wrongly typed values.
    write(dir / "sync_apply/inserts",
          R"([{"entityTable":"todo","entityId":"t9","op":"upsert","payload":{"title":"new","est_minutes":3},)"
          R"("lamport":3,"deviceId":"dev-b","createdAt":1000},{"entityTable":"habit","entityId":"h9","op":"upsert",)"
          R"("payload":{"name":"Walk","start_date":"2025-06-01"},"lamport":4,"deviceId":"dev-b","createdAt":1000}])");
    // Aimed at the rows the harness seeds: t1 has an unsent local change, s9 brings the key
    // "theme" that is already stored under the id s1, and g1 is deleted.
    write(dir / "sync_apply/merges",
          R"([{"entityTable":"todo","entityId":"t1","op":"upsert","payload":{"title":"theirs","est_minutes":9},)"
          R"("lamport":5,"deviceId":"dev-b","createdAt":2000},{"entityTable":"settings","entityId":"s9","op":"upsert",)"
          R"("payload":{"key":"theme","value":"dark"},"lamport":6,"deviceId":"dev-b","createdAt":2000},)"
          R"({"entityTable":"goal","entityId":"g1","op":"delete","payload":{"deleted_at":3000},"lamport":7,)"
          R"("deviceId":"dev-b","createdAt":3000}])");
    // The line break separates two batches, so the check-in comes in the first and its habit h8
    // only in the second. The harness applies them as peer-a and peer-b in turn.
    write(dir / "sync_apply/waiting",
          R"([{"entityTable":"habit_checkin","entityId":"k9","op":"upsert","payload":{"habit_id":"h8",)"
          R"("date":"2025-06-17"},"lamport":2,"deviceId":"dev-c","createdAt":500}])"
          "\n"
          R"([{"entityTable":"habit","entityId":"h8","op":"upsert","payload":{"name":"Swim","start_date":)"
          R"("2025-06-01"},"lamport":3,"deviceId":"dev-c","createdAt":400}])");
    // Text for a month, a fractional day, an unusual status, and an operation aimed at the oplog
    // table itself. The second lamport is the largest 64-bit integer, so counting one further
    // would overflow; the harness still records a local change afterwards.
    write(dir / "sync_apply/refused",
          R"([{"entityTable":"contact_event","entityId":"c9","op":"upsert","payload":{"contact_key":"wu",)"
          R"("contact_name":"Wu","event_type":"birthday","month":"May","day":3.5},"lamport":8,"deviceId":"dev-b",)"
          R"("createdAt":100},{"entityTable":"todo","entityId":"t8","op":"upsert","payload":{"title":"x",)"
          R"("status":"someday"},"lamport":9223372036854775807,"deviceId":"dev-b","createdAt":100},)"
          R"({"entityTable":"oplog","entityId":"1","op":"upsert","payload":{},"lamport":9,"deviceId":"dev-b",)"
          R"("createdAt":100}])");
    syncTransportSeeds(dir);
    handoutSeeds(dir);
    appUpdateSeeds(dir);
}

void regressions(const fs::path& dir) {
    // Nesting this deep once overflowed the stack of the JSON reader on the LAN server.
    const std::string nested = std::string(100000, '[') + std::string(100000, ']');
    // The nesting sits in a member beside the machine code, so the whole body has to be parsed
    // before any field can be read. Its brackets are balanced, which leaves the depth as the only
    // unusual thing.
    write(dir / "lan_request/pair-nested-100000",
          "POST /zenplot/pair\n\n" + std::string(R"({"v":1,"x":)") + nested + R"(,"machineCode":"X"})");
    write(dir / "sync_wire/nested-100000", nested);
    write(dir / "codec/nested-lists-100000", bytesOf(nestedLists(100000)));
    // The smallest 64-bit integer, whose negation does not fit in 64 bits.
    write(dir / "dates/remind-minute-int64-min", "2025-01-05\n-9223372036854775808");
    // Rounding up by adding 14 before dividing would overflow here. The harness expects the cut of
    // one week instead: 10080 minutes, or 672 pieces of 15.
    write(dir / "learning_split/minutes-int64-max", "a\nT\n9223372036854775807");
    // Each "[" once searched the rest of its line for a "]".
    write(dir / "handout/line-of-50000-openers", "T\n\n" + std::string(50000, '['));
    // A number beyond a double once made the JSON reader throw past the sync readers.
    write(dir / "sync_wire/number-beyond-double", R"({"iv":1e400,"lamport":-1e999})");
    oldFile(dir / "db_open/v6-section-minutes-int64-max.db", 6,
            "UPDATE learning_section SET minutes = 9223372036854775807;");
    // 2^63 as a REAL: a whole number that no 64-bit integer holds, so SQLite keeps it a REAL.
    oldFile(dir / "db_open/v6-session-minutes-real-2e63.db", 6,
            "UPDATE learning_session SET minutes = 9223372036854775808.0;");
}

} // namespace

// Exit status 2 means wrong arguments, 1 a failure while making the files, and 0 that all were
// written. After a failure the files already made remain in DIR.
int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "seeds" && std::string(argv[1]) != "regressions")) {
        std::fprintf(stderr, "usage: %s seeds|regressions DIR\n", argv[0]);
        return 2;
    }
    try {
        if (std::string(argv[1]) == "seeds") seeds(argv[2]);
        else regressions(argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
