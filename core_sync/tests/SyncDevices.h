/*
 * Builds complete sync devices for tests and connects them without sockets. Constructing a device
 * enters it into the shared network under its id; when its engine runs against a peer, the default
 * factory makes a loop transport, which looks the server up by the peer's id and calls that engine
 * directly. A device has to be paired before it syncs, because the run starts from the peer row in
 * the caller's own store. Test data goes in through write, which changes the row and records the
 * op-log entry in one step, so the next run has something to send.
 */
#pragma once

// Devices that sync in one process: each has its own database and engine, and a run hands
// the request's JSON text to the other engine's handleIncoming.

#include "core_sync/SyncEngine.h"

#include "core_data/repositories/ZenPlotRepositories.h"
#include "core_domain/Clock.h"
#include "tests/support/TempDir.h"

#include <QFuture>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace zp::test {

// Declared ahead because the network's map holds pointers to devices, while the device itself
// holds a reference to the network.
struct SyncDevice;

// Finds the engine behind a peer id; dropReply makes the next exchanges lose the answer
// after the server has handled the request.
struct SyncNetwork {
    // The pointers are not owned, and nothing takes an entry out again. A device must stay alive
    // and at its address as long as another one may sync with it.
    std::map<std::string, SyncDevice*> devices;
    // Stays in force until the test clears it. The server keeps what it wrote, so the caller sees
    // a timeout for operations that have in fact arrived.
    bool dropReply = false;
    // Counted before the server is called, so an exchange with a lost answer counts too.
    int exchanges = 0;
};

// Passing through text makes a value that does not survive encoding show up in the test, which
// handing over the objects would hide.
inline SyncJson roundTrip(const SyncJson& json) { return parseSyncJson(encodeSyncJson(json)); }

struct SyncDevice {
    // Without a factory, runs go through the in-process network.
    SyncDevice(SyncNetwork& net, std::string deviceId, SyncTransportFactory transports = {},
               SessionKeySource keys = nullptr)
        : id(std::move(deviceId)), network(net), db(openZenPlotDatabase(dir.file("zenplot.db"))),
          repos(*db, id), writer(std::make_shared<OplogWriter>(*db, id)), peers(*db, writer),
          engine(*db, [this] { return "CODE-" + id; }, writer, peers, transports ? std::move(transports) : factory(),
                 std::move(keys)) {
        // A second device with the same id would take over the entry of the first.
        network.devices[id] = this;
    }

    // A LAN peer row for another device, named by its device id.
    void pairWith(const SyncDevice& other, const std::string& transport = "lan") {
        peers.upsertPeer(peerRow(other.id, transport));
    }
    // The in-process factory takes just the id from this row; host and port can matter to a
    // factory the test passes in.
    SyncPeerRow peerRow(const std::string& peerId, const std::string& transport = "lan", std::int64_t port = 41338) {
        SyncPeerRow row;
        row.id = peerId;
        row.displayName = peerId;
        row.machineCode = "CODE-" + peerId; // distinct per device: a shared code would merge the rows
        row.secretHash = "key";
        row.secretSalt = "salt";
        row.transport = transport;
        row.lastHost = "127.0.0.1";
        row.lastPort = port;
        row.createdAt = row.updatedAt = nowMillis();
        row.originDeviceId = id;
        row.rev = 1;
        return row;
    }

    // The in-process transport answers at once, so the run has finished on return.
    SyncRunResult syncWith(const SyncDevice& server) { return engine.syncWithPeer(*peers.findById(server.id)).result(); }

    // A local write as the repositories make it: stamped row plus one op-log row. Natural-key
    // tables update the row holding the key.
    std::string write(const std::string& table, std::string rowId, SyncJson fields) {
        // The id is returned from inside the lambda because a natural-key match may have replaced
        // the one passed in.
        return writer->writeLocal([&] {
            const std::int64_t now = nowMillis();
            std::optional<Row> existing = db->selectFirst("SELECT * FROM " + quoteIdentifier(table) + " WHERE id = ?1",
                                                          {rowId});
            if (!existing) {
                // Tried when the id finds nothing. Writing settings key "theme" under a new id
                // finds the row that already holds "theme"; rowId then becomes the stored id,
                // which the update, the log entry and the caller all get.
                if (auto key = naturalKeyWhere(table, fields)) {
                    existing = db->selectFirst("SELECT * FROM " + quoteIdentifier(table) + " WHERE " + key->first,
                                               key->second);
                    if (existing) rowId = existing->text("id");
                }
            }
            Params params;
            if (!existing) {
                // The time is ?2 for both created_at and updated_at, so the fields start at ?4:
                // for one field title, params has grown to four entries when its mark ", ?4" is
                // built.
                std::string names = "id, created_at, updated_at, origin_device_id, rev", marks = "?1, ?2, ?2, ?3, 1";
                params = {rowId, now, id};
                for (const auto& [name, value] : fields.items()) {
                    params.push_back(sqlOf(value));
                    names += ", " + quoteIdentifier(name);
                    marks += ", ?" + std::to_string(params.size());
                }
                db->execute("INSERT INTO " + quoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")",
                            params);
            } else {
                // Here the fields start at ?3 and the row id is bound last. One field title gives
                // "title = ?3" and "WHERE id = ?4".
                std::string sets = "updated_at = ?1, origin_device_id = ?2, rev = rev + 1";
                params = {now, id};
                for (const auto& [name, value] : fields.items()) {
                    params.push_back(sqlOf(value));
                    sets += ", " + quoteIdentifier(name) + " = ?" + std::to_string(params.size());
                }
                params.push_back(rowId);
                db->execute("UPDATE " + quoteIdentifier(table) + " SET " + sets +
                                " WHERE id = ?" + std::to_string(params.size()),
                            params);
            }
            // A null deleted_at, which brings a row back, is logged as an ordinary upsert. For a
            // deletion the log call gets the time alone, so other fields given with it reach the
            // row but not that call.
            if (fields.contains("deleted_at") && !fields["deleted_at"].is_null())
                writer->recordDelete(table, rowId, fields["deleted_at"].get<std::int64_t>());
            else writer->recordUpsert(table, rowId, fields);
            return rowId;
        });
    }

    // Finds soft-deleted rows as well, since deleted_at is not looked at.
    std::optional<Row> row(const std::string& table, const std::string& rowId) {
        return db->selectFirst("SELECT * FROM " + quoteIdentifier(table) + " WHERE id = ?1", {rowId});
    }

    // Booleans match none of the typed branches and become JSON text like lists and objects, so
    // pass 1 or 0 to store an integer.
    static SqlValue sqlOf(const SyncJson& v) {
        if (v.is_null()) return SqlValue();
        if (v.is_number_integer()) return v.get<std::int64_t>();
        if (v.is_number_float()) return v.get<double>();
        if (v.is_string()) return v.get<std::string>();
        return encodeSyncJson(v);
    }

    // Gives the condition and its values for tables whose rows are identified by content. A
    // habit_checkin with both key columns yields "habit_id = ?1 AND date = ?2".
    static std::optional<std::pair<std::string, Params>> naturalKeyWhere(const std::string& table,
                                                                        const SyncJson& fields) {
        static const std::map<std::string, std::vector<std::string>> keys = {
            {"settings", {"key"}},
            {"day_log", {"date"}},
            {"habit_checkin", {"habit_id", "date"}},
            {"goal_link", {"goal_id", "target_type", "target_id"}}};
        auto it = keys.find(table);
        if (it == keys.end()) return std::nullopt;
        std::string where;
        Params params;
        for (const auto& column : it->second) {
            // Part of a key could match a foreign row: a date alone would find another habit's
            // check-in.
            if (!fields.contains(column)) return std::nullopt;
            params.push_back(sqlOf(fields[column]));
            where += (where.empty() ? "" : " AND ") + column + " = ?" + std::to_string(params.size());
        }
        return std::make_pair(where, params);
    }

    // Called while the constructor is still initialising members, so it just captures this; the
    // network is read later, when a run asks for a transport.
    SyncTransportFactory factory() {
        return [this](const SyncPeerRow& peer, const std::string& deviceId, const std::string&,
                      const Bytes&) -> std::unique_ptr<SyncTransport> {
            return std::make_unique<LoopTransport>(network, peer.id, deviceId);
        };
    }

    struct LoopTransport : SyncTransport {
        LoopTransport(SyncNetwork& n, std::string server, std::string caller)
            : net(n), serverId(std::move(server)), callerId(std::move(caller)) {}
        QFuture<SyncResult> sync(const SyncCursor& pullCursor, const std::vector<SyncOp>& ops) override {
            ++net.exchanges;
            SyncRequest request{1, pullCursor, ops};
            // An id that is not registered throws std::out_of_range here, out of the call itself
            // and not through the future.
            SyncDevice* server = net.devices.at(serverId);
            const SyncResponse response = SyncResponse::fromJson(roundTrip(
                server->engine.handleIncoming(SyncRequest::fromJson(roundTrip(request.toJson())), callerId).toJson()));
            // Tested after handleIncoming has returned, so the loss hits the answer and not the
            // server's work.
            if (net.dropReply)
                return QtFuture::makeExceptionalFuture<SyncResult>(
                    std::make_exception_ptr(SyncChannelException(SyncErrorKind::timeout, "reply lost")));
            // A refusal by the server arrives as a finished result with ok and error set; only the
            // lost reply becomes an exception.
            return QtFuture::makeReadyFuture(
                SyncResult{response.ok, response.cursor, std::nullopt, response.ops, response.error});
        }
        SyncNetwork& net;
        std::string serverId, callerId;
    };

    // Declaration order is initialisation order: the database needs the directory and the stores
    // need the database, with the engine last. Destruction runs backwards, so the engine goes
    // first and the database is gone before its directory.
    std::string id;
    SyncNetwork& network;
    TempDir dir;
    std::unique_ptr<ZenPlotDatabase> db;
    ZenPlotRepositories repos;
    std::shared_ptr<OplogWriter> writer;
    PeerStore peers;
    SyncEngine engine;
};

} // namespace zp::test
