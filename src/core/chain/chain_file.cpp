/*
 * Reads and writes the chain file, a short text of newline-ended lines: "trawler-chain" and a
 * version, then steps, selected and sizes lines, then optional compared and pending lines in
 * version 2. A version-2 file closes with a "check" line holding the CRC-32 of every byte before
 * it. ReadChainFile moves a record into the caller's only when every rule holds, and otherwise
 * names the first broken rule in problem. ChainFileText always produces version 2, which
 * WriteChainFile saves through AtomicFile.
 */
#include "core/chain/chain_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <sstream>

#include "core/base/fileio.h"

namespace {

constexpr std::size_t kMaxChainText = 4096;  // 100 steps of sizes fit many times over

// Reads to end of file, retrying reads cut short by a signal. Any other read error returns empty
// text with error set. Once the text passes kMaxChainText it returns empty with tooLong set, so
// 4096 bytes pass and 4097 do not.
std::string ReadSmallFile(int fd, bool& tooLong, int& error) {
    std::string text;
    char buffer[1024];
    tooLong = false;
    error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return {};
        }
        if (n == 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kMaxChainText) {
            tooLong = true;
            return {};
        }
    }
}

bool ValueSizeOk(long long s) {
    return s == 1 || s == 2 || s == 4 || s == 8;
}

// The whole line as "word n1 n2 ...", numbers plain decimal; false on anything else.
bool ParseLine(const std::string& line, std::string& word, std::vector<long long>& numbers) {
    // Tokens split at any whitespace, so runs of spaces or tabs between them are accepted; the
    // first token may be any text.
    std::istringstream in(line);
    numbers.clear();
    if (!(in >> word)) {
        return false;
    }
    std::string token;
    while (in >> token) {
        // Nine digits at most keep stoll far inside its range and leave no room for a sign, so
        // "-1" or "+3" makes the line unreadable.
        if (token.empty() || token.size() > 9 ||
            token.find_first_not_of("0123456789") != std::string::npos) {
            return false;
        }
        numbers.push_back(std::stoll(token));
    }
    return true;
}

}  // namespace

// The common reflected CRC-32 (polynomial 0xEDB88320, as zlib computes it), with its table built
// on the first call; "123456789" gives 0xCBF43926.
std::uint32_t Crc32(const void* data, std::size_t length) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    const auto* p = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

ChainRead ReadChainFile(const std::string& path, ChainRecord& record, std::string& problem) {
    // Never through a link: the folder may be writable by others.
    const int fd = OpenToRead(path, O_NOFOLLOW);
    // A missing file is told apart from a broken one. Every other failure, including ELOOP when
    // path is a link, counts as damaged.
    if (fd < 0) {
        if (errno == ENOENT) {
            problem = "it is missing";
            return ChainRead::Missing;
        }
        problem = "it cannot be opened: " + OpenErrorText(errno);
        return ChainRead::Damaged;
    }
    bool tooLong = false;
    int error = 0;
    const std::string text = ReadSmallFile(fd, tooLong, error);
    ::close(fd);
    auto damaged = [&](const std::string& why) {
        problem = why;
        return ChainRead::Damaged;
    };
    if (error != 0) {
        return damaged(ErrorText("it cannot be read -- Error %u", static_cast<unsigned>(error)));
    }
    if (tooLong) {
        return damaged("it is longer than any chain file");
    }
    if (text.empty()) {
        return damaged("it is empty");
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Every line must end in a newline: "a\nb" is damaged, and "a\n\n" gives an empty second line
    // that ParseLine rejects.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            return damaged("its last line has no end");
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    std::string word;
    std::vector<long long> n;
    // lines[0] exists because the text is not empty and ends in a newline.
    if (!ParseLine(lines[0], word, n) || word != "trawler-chain" || n.size() != 1) {
        return damaged("it does not start with \"trawler-chain\" and a version");
    }
    const long long version = n[0];
    if (version != 1 && version != 2) {
        return damaged("its version " + std::to_string(version) + " is not 1 or 2");
    }
    std::size_t body = lines.size();
    if (version == 2) {
        // The check line covers every byte before it, so any changed bit shows.
        const std::string& last = lines.back();
        // The last line and its newline are left out. In a 100-byte text ending "check 1a2b3c4d\n"
        // (15 bytes), the first 85 bytes are summed. The sum is compared as eight lower-case
        // digits.
        const std::size_t covered = text.size() - last.size() - 1;
        char expected[16];
        std::snprintf(expected, sizeof expected, "%08x",
                      static_cast<unsigned>(Crc32(text.data(), covered)));
        if (lines.size() < 2 || last.rfind("check ", 0) != 0) {
            return damaged("its check line is missing");
        }
        if (last.substr(6) != expected) {
            return damaged("its check sum does not match its text");
        }
        body = lines.size() - 1;
    }
    ChainRecord r;
    bool haveSteps = false, haveSelected = false, haveSizes = false, haveCompared = false;
    // A line of steps, selected, sizes or compared may appear once. A repeat, an unknown word or a
    // version-2 word in a version-1 file falls to the last branch, and the file is damaged.
    for (std::size_t i = 1; i < body; ++i) {
        if (!ParseLine(lines[i], word, n)) {
            return damaged("line " + std::to_string(i + 1) + " cannot be read");
        }
        if (word == "steps" && n.size() == 1 && !haveSteps) {
            if (n[0] > kMaxChainSteps) {
                return damaged("it has " + std::to_string(n[0]) + " steps, more than " +
                               std::to_string(kMaxChainSteps));
            }
            r.Steps = static_cast<unsigned>(n[0]);
            haveSteps = true;
        } else if (word == "selected" && n.size() == 1 && !haveSelected) {
            r.Selected = static_cast<int>(n[0]);
            haveSelected = true;
        } else if (word == "sizes" && !haveSizes) {
            for (long long s : n) {
                if (!ValueSizeOk(s)) {
                    return damaged("value size " + std::to_string(s) + " is not 1, 2, 4 or 8");
                }
                r.Sizes.push_back(static_cast<std::uint32_t>(s));
            }
            haveSizes = true;
        } else if (word == "compared" && version == 2 && !haveCompared) {
            for (long long c : n) {
                r.Compared.push_back(static_cast<std::uint32_t>(c));
            }
            haveCompared = true;
        } else if (word == "pending" && n.size() == 1 && version == 2 && r.Pending == 0) {
            r.Pending = static_cast<unsigned>(n[0]);
        } else {
            return damaged("line " + std::to_string(i + 1) + " (\"" + lines[i].substr(0, 40) +
                           "\") is not a chain line");
        }
    }
    if (!haveSteps || !haveSelected || !haveSizes) {
        return damaged(std::string("its ") +
                       (!haveSteps      ? "steps"
                        : !haveSelected ? "selected"
                                        : "sizes") +
                       " line is missing");
    }
    if (r.Sizes.size() != r.Steps) {
        return damaged("it has " + std::to_string(r.Steps) + " steps but " +
                       std::to_string(r.Sizes.size()) + " value sizes");
    }
    // When present, compared needs one entry per step, and entry k may be at most k. With 3 steps,
    // "0 1 1" passes and "0 2 1" fails at k 1. An absent compared line skips the loop.
    for (std::size_t k = 0; k < r.Compared.size(); ++k) {
        if (r.Compared.size() != r.Steps || r.Compared[k] > k) {
            return damaged("its compared line does not fit its " + std::to_string(r.Steps) +
                           " steps");
        }
    }
    // Selected may run from 0 to Steps inclusive.
    if (r.Selected < 0 || r.Selected > static_cast<int>(r.Steps)) {
        return damaged("it selects step " + std::to_string(r.Selected) + " of " +
                       std::to_string(r.Steps));
    }
    // Pending 0 means none; any other value must be the last step.
    if (r.Pending != 0 && r.Pending != r.Steps) {
        return damaged("its pending step " + std::to_string(r.Pending) + " is not its last");
    }
    record = std::move(r);
    return ChainRead::Ok;
}

// The check line sums the body including its final newline, exactly the bytes the reader covers.
// Steps 1, selected 0 and sizes {4} give "trawler-chain 2\nsteps 1\nselected 0\nsizes 4\n" plus
// the check line. An empty compared list and a zero pending leave their lines out.
std::string ChainFileText(const ChainRecord& record) {
    std::ostringstream text;
    text << "trawler-chain 2\nsteps " << record.Steps << "\nselected " << record.Selected
         << "\nsizes";
    for (std::uint32_t s : record.Sizes) {
        text << ' ' << s;
    }
    text << '\n';
    if (!record.Compared.empty()) {
        text << "compared";
        for (std::uint32_t c : record.Compared) {
            text << ' ' << c;
        }
        text << '\n';
    }
    if (record.Pending != 0) {
        text << "pending " << record.Pending << '\n';
    }
    std::string body = text.str();
    char check[24];
    std::snprintf(check, sizeof check, "check %08x\n",
                  static_cast<unsigned>(Crc32(body.data(), body.size())));
    return body + check;
}

bool WriteChainFile(const std::string& path, const ChainRecord& record) {
    const std::string text = ChainFileText(record);
    AtomicFile file;
    // At the first failing step errno takes AtomicFile's error, and the old file stays as it was.
    if (!file.open(path) || !file.write(text.data(), text.size()) || !file.commit()) {
        errno = file.error();
        return false;
    }
    return true;
}
