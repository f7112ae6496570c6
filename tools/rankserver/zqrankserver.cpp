// zqrankserver: the local ranking server for a desktop run of the game. Serves on 127.0.0.1
// until interrupted and prints the environment the game needs.
//
//   zqrankserver [--state DIR] [--port N] [--client-cert PEM] [--workers N] [--deadline MS]
//                [--refuse WORD]...
//                [--fault status=N|delay=MS|drip=MS|close=BYTES|body=TEXT|image=BYTES|broken|
//                         nolength|length=N|refusecert]...
// --client-cert names the client certificates to trust (exactly those); without it the
// development certificate, whose private key is in the source tree, is trusted, and the
// server says so on every start. --workers: worker threads serving the connections (default 4).
// --deadline: a connection's whole life in milliseconds (default 5000).
//   zqrankserver --state DIR --seeds OUT   writes the fuzz target's seeds (images of sample
//                                          entries and their streams) and ends
#include "tools/rankserver/RankServer.h"

#include "dorvanex/screens/RankingProtocol.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Set by the signal handler and polled by main's loop; it is an atomic so that the main thread
// sees the store the handler makes.
std::atomic<bool> g_stop{false};

// Only raises the flag: main's loop sees it within one 50 ms sleep, leaves the try block, and so
// destroys the server before returning 0.
void onSignal(int) {
    g_stop = true;
}

// Exit status 2 is what main returns for every argument it cannot take, after printing this text
// on stderr.
int usage() {
    std::fprintf(stderr,
                 "usage: zqrankserver [--state DIR] [--port N] [--client-cert PEM] "
                 "[--workers N] [--deadline MS] [--refuse WORD]... [--fault FAULT]...\n"
                 "  FAULT: status=N delay=MS drip=MS close=BYTES body=TEXT image=BYTES broken "
                 "nolength length=N refusecert\n");
    return 2;
}

// Splits at the first '=', so 'body=a=b' gives the body 'a=b'. A word without '=' is all key with
// an empty value, so 'broken' sets its flag, while 'status' alone makes stoi throw and the fault
// is refused. Repeated --fault options fill the same Fault, and a later one overwrites a field an
// earlier one set.
bool applyFault(rankserver::Fault& f, const std::string& fault) {
    const size_t eq = fault.find('=');
    const std::string key = fault.substr(0, eq);
    const std::string value = eq == std::string::npos ? "" : fault.substr(eq + 1);
    try {
        if (key == "status") {
            f.status = std::stoi(value);
        } else if (key == "delay") {
            f.delayMs = std::stoi(value);
        } else if (key == "drip") {
            f.dripMs = std::stoi(value);
        } else if (key == "close") {
            f.closeAfter = std::stoll(value);
        } else if (key == "body") {
            f.replaceBody = true;
            f.body = value;
        } else if (key == "image") {
            f.imageSize = static_cast<uint32_t>(std::stoul(value));
        } else if (key == "broken") {
            f.brokenStream = true;
        } else if (key == "nolength") {
            f.length = rankserver::Fault::Length::Missing;
        } else if (key == "length") {
            f.length = rankserver::Fault::Length::Value;
            f.lengthValue = std::stoull(value);
        } else if (key == "refusecert") {
            f.refuseClientCert = true;
        } else {
            return false;
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Uses XDG_STATE_HOME when it is set and non-empty, else HOME's .local/state; with neither, the
// path is relative to the working folder.
std::string defaultStateDir() {
    if (const char* const state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state) {
        return std::string(state) + "/zqrankserver";
    }
    const char* const home = std::getenv("HOME");
    return std::string(home != nullptr ? home : ".") + "/.local/state/zqrankserver";
}

// Truncates any seed already there; a failed write throws, which main prints and answers with exit
// status 1.
void writeSeed(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Seeds of the reply fuzz target: each image raw (mode 1) and as the reply that carries its
// stream (mode 0, "get_ranking", status 200, Content-Length).
void writeSeeds(rankserver::RankServer& server, const std::string& dir) {
    // buildImage reflects the entries answered so far, so the same lambda makes the 'empty' pair
    // before the loop below posts anything and the 'entries' pair after it. A reply seed is 8
    // header bytes (mode 0, type 2, status index 0, length flag 1, then the body size stored from
    // offset 4) followed by the compressed stream.
    const auto write = [&](const std::string& name) {
        const std::vector<uint8_t> image = server.buildImage();
        std::vector<uint8_t> raw{1};
        raw.insert(raw.end(), image.begin(), image.end());
        writeSeed(dir + "/" + name + "-image", raw);
        const std::vector<uint8_t> stream = rankserver::RankServer::compress(image);
        std::vector<uint8_t> reply{0, 2, 0, 1, 0, 0, 0, 0};
        ZqByteWriter::store<uint32_t>(reply.data() + 4, static_cast<uint32_t>(stream.size()));
        reply.insert(reply.end(), stream.begin(), stream.end());
        writeSeed(dir + "/" + name + "-stream", reply);
    };
    // Named 'empty', but it holds whatever the state folder's database already has, because
    // nothing has been posted yet in this run.
    write("empty");
    const char* const names[] = {"ALPHA", "BETA", "GAMMA", "DELTA", "EPSILON"};
    // Posts twelve entries for each game id from 1 to GAMES. Names cycle through the five, scores
    // are 1000 + (i*37)%500 (i=0 gives 1000, i=11 gives 1407), and countries are 1 + i%10 (i=11
    // gives 2).
    for (uint32_t game = 1; game <= rankproto::GAMES; ++game) {
        for (int i = 0; i < 12; ++i) {
            // The body is zero-filled to the protocol's entry size, so every byte not set below,
            // the name's tail included, is 0.
            std::string body(rankproto::ENTRY_SIZE, '\0');
            auto* const b = reinterpret_cast<uint8_t*>(body.data());
            rankproto::writeHeader(b, rankproto::COMMAND_ENTRY);
            ZqByteWriter::store<uint32_t>(b + rankproto::ENTRY_GAME_ID, game);
            rankproto::writeText(b + rankproto::ENTRY_NAME, names[i % 5]);
            ZqByteWriter::store<int32_t>(b + rankproto::ENTRY_SCORE, 1000 + (i * 37) % 500);
            ZqByteWriter::store<int32_t>(b + rankproto::ENTRY_COUNTRY, 1 + i % 10);
            rankserver::Request r;
            r.method = "POST";
            r.target = rankproto::API_PATH;
            r.body = body;
            // Goes through the same answer path that a POST from a client takes; the reply itself
            // is not kept.
            server.answer(r);
        }
    }
    write("entries");
    // The same stream under every other status the target's table holds (byte 2 indexes it:
    // 400, 403, 404, 405, 500, 503, 206, 418, none) and without a Content-Length, then the
    // short replies of the other requests: the check's empty body, the entry's 28 bytes and
    // the name check's 4.
    const std::vector<uint8_t> stream = rankserver::RankServer::compress(server.buildImage());
    // Uses the same 8-byte header as the write lambda, with the request type, status index and
    // Content-Length flag given: as the calls below use them, type 0 is the check, 1 the entry, 2
    // the ranking and 3 the name check.
    const auto reply = [&](const std::string& name, const uint8_t type, const uint8_t status,
                           const bool length, const std::vector<uint8_t>& body) {
        std::vector<uint8_t> bytes{0, type, status, static_cast<uint8_t>(length ? 1 : 0),
                                   0, 0,    0,      0};
        ZqByteWriter::store<uint32_t>(bytes.data() + 4, static_cast<uint32_t>(body.size()));
        bytes.insert(bytes.end(), body.begin(), body.end());
        writeSeed(dir + "/" + name, bytes);
    };
    // Indexes 1 to 9 pick the statuses listed above in order, so status-1 carries 400 and status-9
    // carries none; index 0 is the 200 of the first seeds.
    for (uint8_t status = 1; status <= 9; ++status) {
        reply("status-" + std::to_string(status), 2, status, true, stream);
    }
    reply("no-length", 2, 0, false, stream);
    reply("check", 0, 0, true, {});
    // ENTRY_REPLY_SIZE zero bytes, with the five letters of ALPHA at the front and no terminator
    // other than the zeros that follow.
    std::vector<uint8_t> entryReply(rankproto::ENTRY_REPLY_SIZE, 0);
    std::memcpy(entryReply.data(), "ALPHA", 5);
    reply("entry-reply", 1, 0, true, entryReply);
    reply("taboo-reply", 3, 0, true, {1, 0, 0, 0});
}

} // namespace

// Options that take a value match only when one follows, so a trailing '--port' falls through to
// usage. strtol stops at the first non-digit and gives 0 when there are no digits, so '--port x'
// passes as port 0. --seeds sets the port to 0 when it is read, so a --port given after it wins.
int main(int argc, char** argv) {
    rankserver::Options options;
    options.stateDir = defaultStateDir();
    options.port = 8443;
    rankserver::Fault fault;
    std::string seeds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--state" && hasValue) {
            options.stateDir = argv[++i];
        } else if (arg == "--port" && hasValue) {
            const long port = std::strtol(argv[++i], nullptr, 10);
            if (port < 0 || port > 65535) {
                return usage();
            }
            options.port = static_cast<uint16_t>(port);
        } else if (arg == "--client-cert" && hasValue) {
            options.clientCertFile = argv[++i];
        } else if (arg == "--workers" && hasValue) {
            const long workers = std::strtol(argv[++i], nullptr, 10);
            if (workers < 1 || workers > 256) {
                return usage();
            }
            options.workers = static_cast<unsigned>(workers);
        } else if (arg == "--deadline" && hasValue) {
            const long ms = std::strtol(argv[++i], nullptr, 10);
            if (ms < 1 || ms > 3600000) {
                return usage();
            }
            options.connectionDeadlineMs = static_cast<int>(ms);
        } else if (arg == "--refuse" && hasValue) {
            options.refusedWords.emplace_back(argv[++i]);
        } else if (arg == "--seeds" && hasValue) {
            seeds = argv[++i];
            options.port = 0;
        } else if (arg == "--fault" && hasValue) {
            if (!applyFault(fault, argv[++i])) {
                return usage();
            }
        } else {
            return usage();
        }
    }
    try {
        rankserver::RankServer server(options);
        // The seeds are written before the fault is set and before the signals are caught; the
        // server is destroyed on the return.
        if (!seeds.empty()) {
            writeSeeds(server, seeds);
            return 0;
        }
        server.setFault(fault);
        if (options.clientCertFile.empty()) {
            std::fprintf(stderr,
                         "zqrankserver: WARNING: no --client-cert given: trusting the "
                         "DEVELOPMENT client certificate %s, whose private key is in the source "
                         "tree; any copy of the tree can pass as a cabinet. Name the cabinets' "
                         "certificates with --client-cert for anything but development.\n",
                         rankserver::developmentClientCertFile().c_str());
        }
        // These lines go to stdout for the game's environment. The flush matters when stdout is a
        // pipe: there it is fully buffered, and a reader would otherwise wait until the server
        // ends.
        std::printf("DORVANEX_RANKING_SERVER=127.0.0.1:%u\n", server.port());
        std::printf("DORVANEX_CA_FILE=%s\n", server.caFile().c_str());
        std::printf("DORVANEX_CERT_DIR=%s\n", ZQ_DEVELOPMENT_CERT_DIR);
        std::fflush(stdout);
        // The handlers are installed only after the environment is printed, so a signal before
        // this point ends the process with the default action.
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        while (!g_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zqrankserver: %s\n", e.what());
        return 1;
    }
    return 0;
}
