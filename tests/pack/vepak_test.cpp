// vepak: layout of the file, round trips through create/addfile/open/getdata, the
// plain-file fallback, the debug dump, and archives damaged or made up to mislead
// the reader (cut short, flipped bytes, tables that lie).
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "log/log.h"
#include "pack/vepak.h"
#include "support/files.h"

namespace {

using bytes = std::vector<uint8_t>;

std::string temp(const std::string& name) { return scratch_path(name); }

// Reads through memcpy because a field may sit at an address not aligned for an int32_t. The bytes
// are taken in the machine's own order.
int32_t i32_at(const bytes& b, size_t at)
{
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void put_i32(bytes& b, size_t at, int32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Makes repeatable noise, so a test can rebuild the expected content from the size and seed
// instead of keeping it. Unsigned arithmetic wraps by definition, and bits 16 to 23 are used
// because the low bits of such a generator repeat quickly.
bytes pattern(size_t n, unsigned seed)
{
    bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        b[i] = static_cast<uint8_t>(seed >> 16);
    }
    return b;
}

std::string file_with(const std::string& name, const bytes& content)
{
    // The returned path also serves as the member's name, since addfile stores the path it is
    // given and find looks it up.
    std::string path = temp(name);
    EXPECT_TRUE(write_bytes(path, content));
    return path;
}

// The member's bytes fetched by name, with the size getdata reports.
bytes fetch(vepak& pak, const std::string& name, bool* ok = nullptr)
{
    int32_t size = -1;
    // getdata hands over an array that the caller must release with delete[], hence the array form
    // of unique_ptr.
    std::unique_ptr<uint8_t[]> data(pak.getdata(name.c_str(), &size));
    // An empty member and a failed fetch both return an empty vector, so ok is the one way to tell
    // them apart.
    if (ok != nullptr)
        *ok = data != nullptr;
    if (!data)
        return {};
    return bytes(data.get(), data.get() + size);
}

// Runs f with standard output captured and returns what it printed.
template <class F>
std::string printed(F f)
{
    testing::internal::CaptureStdout();
    f();
    // Text still in the stdio buffer would miss the capture, so it is flushed before the capture
    // ends.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// An archive of the given files, made by create and addfile.
std::string make_archive(const std::string& name, const std::vector<std::string>& files)
{
    std::string path = temp(name);
    // The archive object is gone when the path is returned, so callers that open the path start
    // from what is on disk.
    vepak pak;
    EXPECT_EQ(pak.create(path.c_str(), "test archive"), 1);
    for (const std::string& f : files)
        EXPECT_EQ(pak.addfile(f.c_str()), 1) << f;
    return path;
}

} // namespace

TEST(vepak, a_new_archive_is_its_header)
{
    std::string path = temp("new.pak");
    vepak pak;
    // The version has to be set before create, which writes the header to the file.
    pak.set_version(2, 7);
    ASSERT_EQ(pak.create(path.c_str(), "hello"), 1);
    bytes b = read_bytes(path);
    // The header is 256 bytes of info text and five 4-byte integers: 256 + 5 * 4 = 276.
    ASSERT_EQ(b.size(), 276u);
    EXPECT_STREQ(reinterpret_cast<const char*>(b.data()), "hello");
    for (size_t i = 5; i < 256; ++i)
        ASSERT_EQ(b[i], 0) << i;
    // The integers follow the text in this order: the two version numbers, the total size, the
    // member count and the offset of the table. With no members there are no table bytes, so both
    // the total size and the table offset equal the header's 276.
    EXPECT_EQ(i32_at(b, 256), 2);
    EXPECT_EQ(i32_at(b, 260), 7);
    EXPECT_EQ(i32_at(b, 264), 276);
    EXPECT_EQ(i32_at(b, 268), 0);
    EXPECT_EQ(i32_at(b, 272), 276);

    // An archive without members opens with an empty list.
    vepak back;
    EXPECT_EQ(printed([&] { EXPECT_EQ(back.open(path.c_str()), 1); }), "");
    EXPECT_EQ(back.first, nullptr);
    EXPECT_STREQ(back.header.info, "hello");
}

TEST(vepak, info_longer_than_the_field_is_cut_at_255)
{
    std::string path = temp("info.pak");
    std::string info(400, 'i');
    vepak pak;
    ASSERT_EQ(pak.create(path.c_str(), info.c_str()), 1);
    bytes b = read_bytes(path);
    // Building the string from a pointer stops at the first zero byte, so a length of 255 proves
    // that the last byte of the field is the terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data())), std::string(255, 'i'));
}

TEST(vepak, members_follow_the_header_and_the_table_ends_the_file)
{
    std::string a = file_with("m1000", pattern(1000, 1));
    std::string b = file_with("m10", pattern(10, 2));
    std::string path = make_archive("two.pak", {a, b});
    bytes file = read_bytes(path);

    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    EXPECT_EQ(pak.header.file_count, 2);
    EXPECT_EQ(pak.header.total_size, static_cast<int32_t>(file.size()));
    // The total size is checked twice, in the parsed header and in the raw bytes at offset 264.
    EXPECT_EQ(i32_at(file, 264), static_cast<int32_t>(file.size()));
    vepak_file* first = pak.find(a.c_str());
    vepak_file* second = pak.find(b.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(pak.first, first);
    EXPECT_EQ(first->next, second);
    EXPECT_EQ(first->offset, 276);
    EXPECT_EQ(first->raw_size, 1000);
    // Members lie back to back: the second begins where the first one's stream ends, and the table
    // begins where the second one's ends.
    EXPECT_EQ(second->offset, 276 + first->compressed_size);
    EXPECT_EQ(second->raw_size, 10);
    EXPECT_EQ(pak.header.toc_offset, second->offset + second->compressed_size);

    // Each member is one zlib stream at its offset.
    bytes raw(1000);
    uLongf n = raw.size();
    // zlib gets exactly compressed_size bytes, so a stored size that was too small would fail
    // here.
    ASSERT_EQ(uncompress(raw.data(), &n, file.data() + 276, first->compressed_size), Z_OK);
    EXPECT_EQ(raw, pattern(1000, 1));
}

TEST(vepak, round_trips)
{
    bytes every_byte(256);
    for (int i = 0; i < 256; ++i)
        every_byte[i] = static_cast<uint8_t>(i);
    struct member {
        const char* name;
        bytes content;
    } members[] = {
        {"empty", {}},
        {"one", {0x00}},
        {"every_byte", every_byte},
        {"noise", pattern(70000, 3)},
        {"zeros", bytes(200000, 0)},
        {"text", bytes{'a', 'b', '\n', 'c'}},
    };
    std::vector<std::string> files;
    for (const member& m : members)
        files.push_back(file_with(m.name, m.content));
    std::string path = make_archive("round.pak", files);

    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    for (size_t i = 0; i < files.size(); ++i) {
        bool ok = false;
        EXPECT_EQ(fetch(pak, files[i], &ok), members[i].content) << members[i].name;
        EXPECT_TRUE(ok) << members[i].name; // an empty member is an empty buffer, not null
        EXPECT_EQ(pak.find(files[i].c_str())->raw_size, static_cast<int32_t>(members[i].content.size()));
    }
}

TEST(vepak, many_members)
{
    std::vector<std::string> files;
    // Sizes grow by 7 from 0 to 2093 bytes, so the first member is empty.
    for (int i = 0; i < 300; ++i)
        files.push_back(file_with("many" + std::to_string(i), pattern(static_cast<size_t>(i * 7), i)));
    std::string path = make_archive("many.pak", files);
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    EXPECT_EQ(pak.header.file_count, 300);
    int n = 0;
    // The linked list must keep the order in which members were added, which is why it can be
    // compared with files by index.
    for (vepak_file* f = pak.first; f != nullptr; f = f->next, ++n)
        EXPECT_EQ(f->name, files[n]);
    EXPECT_EQ(n, 300);
    // A step of 37 samples nine members, from 0 to 296.
    for (int i = 0; i < 300; i += 37)
        EXPECT_EQ(fetch(pak, files[i]), pattern(static_cast<size_t>(i * 7), i));
}

TEST(vepak, adding_to_an_opened_archive_appends)
{
    std::string a = file_with("add_a", pattern(500, 4));
    std::string b = file_with("add_b", pattern(300, 5));
    std::string path = make_archive("add.pak", {a});
    {
        // The inner block destroys the writing object, so the checks after it see what a new
        // reader finds in the file and not leftover memory.
        vepak pak;
        ASSERT_EQ(pak.open(path.c_str()), 1);
        ASSERT_EQ(pak.addfile(b.c_str()), 1);
    }
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    EXPECT_EQ(pak.header.file_count, 2);
    EXPECT_STREQ(pak.header.info, "test archive");
    EXPECT_EQ(pak.header.total_size, static_cast<int32_t>(read_bytes(path).size()));
    EXPECT_EQ(fetch(pak, a), pattern(500, 4));
    EXPECT_EQ(fetch(pak, b), pattern(300, 5));

    // And to an archive that was created empty and opened later.
    std::string empty = make_archive("add_empty.pak", {});
    vepak later;
    ASSERT_EQ(later.open(empty.c_str()), 1);
    ASSERT_EQ(later.addfile(b.c_str()), 1);
    // later is still alive here, so addfile must have put everything on disk before it returned.
    vepak check;
    ASSERT_EQ(check.open(empty.c_str()), 1);
    EXPECT_EQ(fetch(check, b), pattern(300, 5));
}

TEST(vepak, adding_the_same_path_twice_changes_nothing)
{
    std::string a = file_with("twice", pattern(100, 6));
    std::string path = make_archive("twice.pak", {a});
    bytes before = read_bytes(path);
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    // A path that is already a member counts as success, yet neither the file's bytes nor the
    // count may change.
    EXPECT_EQ(pak.addfile(a.c_str()), 1);
    EXPECT_EQ(read_bytes(path), before);
    EXPECT_EQ(pak.header.file_count, 1);
}

TEST(vepak, names_match_exactly)
{
    // The two paths differ in case alone, so this needs a file system that keeps them as separate
    // files.
    std::string lower = file_with("case.txt", {'l'});
    std::string upper = file_with("CASE.txt", {'U'});
    std::string path = make_archive("case.pak", {lower, upper});
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    EXPECT_EQ(pak.header.file_count, 2);
    EXPECT_EQ(fetch(pak, lower), bytes{'l'});
    EXPECT_EQ(fetch(pak, upper), bytes{'U'});
    // A longer name that begins with a member's name must not match it.
    EXPECT_EQ(pak.find((lower + "x").c_str()), nullptr);
}

TEST(vepak, getdata_falls_back_to_a_plain_file)
{
    std::string path = make_archive("fallback.pak", {});
    std::string loose = file_with("loose.bin", pattern(4000, 7));
    std::string empty = file_with("loose_empty", {});
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    // The path was never added to the archive, so the bytes come from the file on disk.
    EXPECT_EQ(fetch(pak, loose), pattern(4000, 7));
    bool ok = false;
    EXPECT_EQ(fetch(pak, empty, &ok), bytes{});
    EXPECT_TRUE(ok);

    // Neither member nor file: null with a warning, which the quiet log does not print.
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.getdata("/nonexistent/missing.bin"), nullptr); }), "");
    // The reason is kept in last_error even when the log prints nothing.
    EXPECT_STREQ(pak.last_error, "Could not find a file containing data.");
    // A directory is not a readable file.
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.getdata(testing::TempDir().c_str()), nullptr); }),
              "A critical error occured: Reading external file failed.\n");
}

TEST(vepak, debug_prints_the_header_and_every_record)
{
    std::string a = file_with("dbg_a", pattern(1000, 8));
    std::string b = file_with("dbg_b", {});
    vepak pak;
    pak.set_version(1, 2);
    std::string path = temp("dbg.pak");
    ASSERT_EQ(pak.create(path.c_str(), "demo data"), 1);
    ASSERT_EQ(pak.addfile(a.c_str()), 1);
    ASSERT_EQ(pak.addfile(b.c_str()), 1);
    // The compressed sizes depend on zlib, so they and the offsets that follow from them are taken
    // from the records. The raw sizes and the first offset are fixed in the text.
    const vepak_file* fa = pak.find(a.c_str());
    const vepak_file* fb = pak.find(b.c_str());
    char expected[2048];
    std::snprintf(expected, sizeof expected,
                  "Vepak info:\nInfo: demo data\nVersion: 1.2\nFiles: 2\nTotal filesize: %i\nOfs info: %i\n"
                  "\nFilename: %s\nFilesize Raw: 1000\nFilesize Compressed: %i\nOffset: 276\n"
                  "\nFilename: %s\nFilesize Raw: 0\nFilesize Compressed: %i\nOffset: %i\n",
                  pak.header.total_size, pak.header.toc_offset, a.c_str(), fa->compressed_size, b.c_str(),
                  fb->compressed_size, fb->offset);
    EXPECT_EQ(printed([&] { pak.debug(); }), expected);
}

TEST(vepak, operations_trace_their_signatures)
{
    log_switches saved = log_state;
    log_state = {true, LOG_TRACE, false, true, nullptr};
    // The object is created inside the captured function so that its destruction is traced too.
    // Its header is a member, so the header's constructor runs before the object's own and its
    // destructor runs after.
    std::string out = printed([] {
        vepak pak;
        pak.set_version(0, 1);
        pak.find("x");
    });
    // The switches are restored before the comparison, so a failure here can't leave tracing on
    // for later tests.
    log_state = saved;
    EXPECT_EQ(out, "[-] vepak_header::vepak_header()\n[-] void vepak::set_version()\n"
                   "[-] vepak_file *vepak::find()\n[-] vepak::~vepak()\n[-] vepak_header::~vepak_header()\n");
}

TEST(vepak, encode_and_decode)
{
    vepak pak;
    bytes data = pattern(5000, 9);
    int32_t packed_size = 0;
    std::unique_ptr<uint8_t[]> packed(pak.encode(data.data(), 5000, &packed_size));
    ASSERT_NE(packed, nullptr);
    // size works both ways: it carries the capacity in and the decoded length out.
    int32_t size = 0; // 0: up to the default capacity
    std::unique_ptr<uint8_t[]> back(pak.decode(packed.get(), &size, packed_size));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytes(back.get(), back.get() + size), data);

    // An expected size below the real one fails with the shared text.
    size = 4999;
    EXPECT_EQ(pak.decode(packed.get(), &size, packed_size), nullptr);
    EXPECT_STREQ(pak.last_error, "zlib returned Z_BUF_ERROR in encode!");
    // A corrupt stream fails without a message.
    packed[packed_size / 2] ^= 0x55;
    // size is an input again, so it is set back to the true length and room can't be the cause of
    // the failure.
    size = 5000;
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.decode(packed.get(), &size, packed_size), nullptr); }), "");
}

TEST(vepak, writer_failures)
{
    vepak pak;
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.create("/nonexistent/dir/x.pak", ""), 0); }),
              "A critical error occured: Unable to create file!\n");
    std::string path = make_archive("writer.pak", {});
    ASSERT_EQ(pak.open(path.c_str()), 1);
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.addfile("/nonexistent/file"), 0); }),
              "A critical error occured: Unable to open file to be added!\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.addfile(testing::TempDir().c_str()), 0); }),
              "A critical error occured: Reading file data failed!\n");
    // Pads the path to exactly 300 characters, more than the 256-byte name field can hold. No such
    // file exists, and a missing file gives a different message above, so the length must be
    // checked before the file is opened.
    std::string long_name = testing::TempDir() + std::string(300 - testing::TempDir().size(), 'n');
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.addfile(long_name.c_str()), 0); }),
              "A critical error occured: Member name too long!\n");
    // Nothing was added, in the file or in memory.
    EXPECT_EQ(pak.first, nullptr);
    // The archive is still the bare 276-byte header, so none of the failed calls wrote to it.
    EXPECT_EQ(read_bytes(path).size(), 276u);

    // Without an archive behind it the member cannot be written.
    vepak unset;
    std::string a = file_with("unset", {1, 2, 3});
    EXPECT_EQ(printed([&] { EXPECT_EQ(unset.addfile(a.c_str()), 0); }),
              "A critical error occured: Writing compressed file to archive failed!\n");
    // The count must go up only after the member has been written, otherwise this object would
    // claim a member it does not have.
    EXPECT_EQ(unset.header.file_count, 0);
}

// ---- damaged and made-up archives

namespace {

// Holds one table record before packing. On disk it takes 268 bytes: 256 for the name, then the
// three integers in this order.
struct entry {
    std::string name;
    int32_t raw_size, compressed_size, offset;
};

bytes zlib(const bytes& in)
{
    // compressBound gives the largest size the packed data can reach, above zero even for empty
    // input. The vector is then cut to the length actually used.
    bytes out(compressBound(in.size()));
    uLongf n = out.size();
    EXPECT_EQ(compress(out.data(), &n, in.data(), in.size()), Z_OK);
    out.resize(n);
    return out;
}

bytes table_of(const std::vector<entry>& entries)
{
    bytes t(entries.size() * 268, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        // The table starts as zeros, so a name below 256 bytes is terminated by what follows it. A
        // name of 256 or more fills the field and leaves no terminator, which one of the cases
        // below needs.
        std::memcpy(t.data() + i * 268, entries[i].name.data(), std::min<size_t>(entries[i].name.size(), 256));
        put_i32(t, i * 268 + 256, entries[i].raw_size);
        put_i32(t, i * 268 + 260, entries[i].compressed_size);
        put_i32(t, i * 268 + 264, entries[i].offset);
    }
    return t;
}

// Header, the member streams, then the given (uncompressed) table, compressed.
bytes assemble(const std::vector<bytes>& streams, const bytes& table, int32_t file_count)
{
    // The count is passed apart from the table so that a test can make the two disagree. Info and
    // version stay zero.
    bytes b(276, 0);
    for (const bytes& s : streams)
        b.insert(b.end(), s.begin(), s.end());
    // The table's offset is the size before it is appended, and the total size is taken after.
    int32_t toc = static_cast<int32_t>(b.size());
    bytes packed = zlib(table);
    b.insert(b.end(), packed.begin(), packed.end());
    put_i32(b, 264, static_cast<int32_t>(b.size()));
    put_i32(b, 268, file_count);
    put_i32(b, 272, toc);
    return b;
}

// ok is what open returned, out is what it printed, and reason is last_error or an empty string
// when that is null.
struct open_result {
    int ok;
    std::string out;
    std::string reason;
};

open_result open_bytes(vepak& pak, const bytes& b, const char* name = "damaged.pak")
{
    std::string path = temp(name);
    // Calls that keep the default name overwrite the same file, so a pak opened earlier from it
    // would read the newer bytes.
    EXPECT_TRUE(write_bytes(path, b));
    open_result r{0, "", ""};
    r.out = printed([&] { r.ok = pak.open(path.c_str()); });
    r.reason = pak.last_error != nullptr ? pak.last_error : "";
    return r;
}

// A small well-formed archive: "hello" (6 bytes) and "data" (100 bytes).
struct sample {
    // Members are initialised from top to bottom and later ones use earlier ones: the streams need
    // the contents, and the entries need the streams' sizes and offsets. Reordering them would
    // read values not yet set.
    bytes hello = {'h', 'e', 'l', 'l', 'o', '\n'};
    bytes data = pattern(100, 10);
    bytes s1 = zlib(hello), s2 = zlib(data);
    int32_t o1 = 276, o2 = 276 + static_cast<int32_t>(zlib(hello).size());
    entry e1{"hello", 6, static_cast<int32_t>(s1.size()), o1};
    entry e2{"data", 100, static_cast<int32_t>(s2.size()), o2};
    // The archive is built afresh from the current members on each call, so a caller may damage
    // its copy freely.
    bytes archive() const { return assemble({s1, s2}, table_of({e1, e2}), 2); }
};

} // namespace

TEST(vepak_damage, a_hand_made_archive_reads)
{
    sample s;
    vepak pak;
    open_result r = open_bytes(pak, s.archive());
    ASSERT_EQ(r.ok, 1) << r.out;
    EXPECT_EQ(fetch(pak, "hello"), s.hello);
    EXPECT_EQ(fetch(pak, "data"), s.data);
    // Bytes past total_size are not the archive's and do not matter.
    bytes longer = s.archive();
    // The header still states the old total size, so the 50 added bytes lie outside the archive.
    longer.insert(longer.end(), 50, 0xAB);
    vepak pak2;
    ASSERT_EQ(open_bytes(pak2, longer).ok, 1);
    EXPECT_EQ(fetch(pak2, "data"), s.data);
}

TEST(vepak_damage, every_truncation_fails_to_open)
{
    bytes full = sample().archive();
    for (size_t n = 0; n < full.size(); ++n) {
        vepak pak;
        open_result r = open_bytes(pak, bytes(full.begin(), full.begin() + static_cast<long>(n)));
        ASSERT_EQ(r.ok, 0) << n;
        // Below 276 bytes the header itself is incomplete. From 276 on it can be read, but its
        // total size is larger than the shortened file.
        const char* want = n < 276 ? "Unable to read header!" : "Header offsets lie outside the archive!";
        ASSERT_EQ(r.out, std::string("A critical error occured: ") + want + "\n") << n;
    }
}

TEST(vepak_damage, flipped_bytes_never_give_wrong_data)
{
    sample s;
    bytes full = s.archive();
    for (size_t at = 0; at < full.size(); ++at) {
        // The masks flip the lowest bit, the highest bit and the whole byte, at each position in
        // turn. A flip may be refused at open, hide a member, make its fetch fail or do no harm,
        // but a fetch that succeeds must return the original bytes.
        for (uint8_t mask : {0x01, 0x80, 0xFF}) {
            bytes b = full;
            b[at] ^= mask;
            vepak pak;
            open_result r = open_bytes(pak, b);
            if (!r.ok) {
                ASSERT_FALSE(r.reason.empty());
                continue;
            }
            // The header's info and version are free; everything else is checked.
            for (const auto& member : {std::pair{"hello", s.hello}, std::pair{"data", s.data}}) {
                const char* name = member.first;
                const auto& content = member.second;
                // A hidden member is skipped because getdata would look for a plain file of that
                // name instead.
                if (pak.find(name) == nullptr)
                    continue;
                bool ok = false;
                std::string out = printed([&] {
                    bytes got = fetch(pak, name, &ok);
                    if (ok) {
                        EXPECT_EQ(got, content) << "byte " << at << " mask " << int(mask);
                    }
                });
                if (!ok) {
                    EXPECT_EQ(out, "A critical error occured: Unable to retrieve data!\n");
                }
            }
        }
    }
}

TEST(vepak_damage, header_and_table_that_lie)
{
    sample s;
    // Overwrites one header integer and leaves the rest of the archive well formed, so just one
    // check can be the cause of the refusal.
    auto with_header = [&](size_t at, int32_t v) {
        bytes b = s.archive();
        put_i32(b, at, v);
        return b;
    };
    // Replaces the second record and keeps both streams and the first record truthful.
    auto with_entry = [&](entry e) { return assemble({s.s1, s.s2}, table_of({s.e1, e}), 2); };
    entry unterminated = s.e2;
    // 256 characters fill the whole name field and leave no room for a zero byte.
    unterminated.name = std::string(256, 'A');
    entry far = s.e2, early = s.e2, negative = s.e2, wrapping = s.e2, huge = s.e2, below = s.e2, beyond = s.e2;
    far.offset = 1 << 30;
    early.offset = 200;
    negative.compressed_size = -5;
    // In 32 bits the end, 2147483643 + 100, would wrap to -2147483553 and look smaller than any
    // limit. The check has to avoid that sum or do it in a wider type.
    wrapping.offset = INT32_MAX - 4;
    wrapping.compressed_size = 100;
    beyond.compressed_size += 1; // runs into the table
    huge.raw_size = INT32_MAX;
    below.raw_size = -1;
    bytes garbage_toc = s.archive();
    // Just the table's bytes are replaced; the header's offsets stay valid, so open gets as far as
    // decompressing.
    for (size_t i = static_cast<size_t>(i32_at(garbage_toc, 272)); i < garbage_toc.size(); ++i)
        garbage_toc[i] = 0x5A;
    // The header of an empty archive that promises a member: there are no table bytes.
    bytes no_table(276, 0);
    put_i32(no_table, 264, 276);
    put_i32(no_table, 268, 1);
    put_i32(no_table, 272, 276);
    // The table holds one record more than allowed while the header claims exactly
    // VEPAK_MAX_FILES. The count check passes and the decoder's capacity has to stop it.
    bytes big_table(static_cast<size_t>(VEPAK_MAX_FILES + 1) * 268, 0);

    // Each case names the exact reason expected, so an archive refused by a different check counts
    // as a failure.
    struct hostile {
        const char* what;
        bytes archive;
        const char* reason;
    } cases[] = {
        {"empty file", {}, "Unable to read header!"},
        {"table before the header's end", with_header(272, 100), "Header offsets lie outside the archive!"},
        {"table after the end", with_header(272, 1 << 20), "Header offsets lie outside the archive!"},
        {"total size past the file", with_header(264, 1 << 20), "Header offsets lie outside the archive!"},
        {"negative total size", with_header(264, -1), "Header offsets lie outside the archive!"},
        {"negative count", with_header(268, -1), "Bad file count in header!"},
        {"absurd count", with_header(268, 0x7FFFFFFF), "Bad file count in header!"},
        {"count above the table", with_header(268, 3), "TOC does not hold file_count entries!"},
        {"count below the table", with_header(268, 1), "TOC does not hold file_count entries!"},
        {"count without a table", no_table, "Unable to read TOC!"},
        {"table is not zlib", garbage_toc, "Unable to decode TOC!"},
        {"table past the default capacity", assemble({}, big_table, VEPAK_MAX_FILES), "Unable to decode TOC!"},
        {"name without terminator", with_entry(unterminated), "TOC entry name has no terminator!"},
        {"member past the data", with_entry(far), "TOC entry lies outside the member data!"},
        {"member inside the header", with_entry(early), "TOC entry lies outside the member data!"},
        {"negative compressed size", with_entry(negative), "TOC entry lies outside the member data!"},
        {"offset plus size wraps", with_entry(wrapping), "TOC entry lies outside the member data!"},
        {"member runs into the table", with_entry(beyond), "TOC entry lies outside the member data!"},
        {"raw size no stream could give", with_entry(huge), "TOC entry's raw size is over 1032 times its packed size!"},
        {"negative raw size", with_entry(below), "TOC entry sizes are impossible!"},
    };
    for (const hostile& c : cases) {
        vepak pak;
        open_result r = open_bytes(pak, c.archive);
        EXPECT_EQ(r.ok, 0) << c.what;
        EXPECT_EQ(r.out, std::string("A critical error occured: ") + c.reason + "\n") << c.what;
        // A refused archive must leave no records behind, even when an earlier record in the table
        // was valid.
        EXPECT_EQ(pak.first, nullptr) << c.what;
    }
}

// The member limits at their boundaries: a raw size of exactly 1032 times the stored
// stream and one of exactly the member limit open; one byte more is refused, with
// the limit named, before anything is allocated for the member.
TEST(vepak_damage, member_limits)
{
    sample s;
    const int32_t limit = static_cast<int32_t>(LIMIT_PACK_MEMBER_BYTES);
    // Stored "streams" (open does not inflate members): a small one, and one long
    // enough for the member limit's raw size by ratio.
    const bytes small(1000, 0x78), large((static_cast<size_t>(limit) + 1) / 1032 + 1, 0x78);
    const int32_t small_size = static_cast<int32_t>(small.size());
    const int32_t large_size = static_cast<int32_t>(large.size());
    // These offsets match the order in which the streams are assembled below: the sample's two,
    // then small, then large.
    const int32_t o3 = s.o2 + static_cast<int32_t>(s.s2.size()), o4 = o3 + small_size;
    struct limit_case {
        const char* what;
        entry e;
        const char* reason; // null: opens
    } cases[] = {
        {"ratio at the limit", {"big", 1032 * small_size, small_size, o3}, nullptr},
        {"ratio one over", {"big", 1032 * small_size + 1, small_size, o3},
         "TOC entry's raw size is over 1032 times its packed size!"},
        {"raw size at the member limit", {"big", limit, large_size, o4}, nullptr},
        {"raw size one over", {"big", limit + 1, large_size, o4},
         "Member is over the pack member limit of 134217728 bytes!"},
    };
    for (const limit_case& c : cases) {
        vepak pak;
        // Both extra streams are stored in each case but only one has a record, so open must
        // accept bytes that no record refers to.
        open_result r = open_bytes(pak, assemble({s.s1, s.s2, small, large}, table_of({s.e1, s.e2, c.e}), 3));
        if (c.reason == nullptr) {
            EXPECT_EQ(r.ok, 1) << c.what << r.out;
            // The padding is not a real stream, so the ordinary member is fetched to show that the
            // archive is usable.
            EXPECT_EQ(fetch(pak, "data"), s.data) << c.what;
        } else {
            EXPECT_EQ(r.ok, 0) << c.what;
            EXPECT_EQ(r.out, std::string("A critical error occured: ") + c.reason + "\n") << c.what;
        }
    }

    // The writer keeps to the same limit: a file one byte over it is not added
    // (a sparse file: nothing is read before the size is checked).
    const std::string big = temp("over_limit.bin");
    {
        std::FILE* f = std::fopen(big.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // ftruncate sets the length without writing the bytes.
        ASSERT_EQ(ftruncate(fileno(f), LIMIT_PACK_MEMBER_BYTES + 1), 0);
        std::fclose(f);
    }
    vepak pak;
    const std::string archive = temp("limit.pak");
    // The assertion returns from the lambda alone, so the test would go on after a failed create.
    printed([&] { ASSERT_EQ(pak.create(archive.c_str(), "limits"), 1); });
    const std::string out = printed([&] { EXPECT_EQ(pak.addfile(big.c_str()), 0); });
    EXPECT_EQ(out, "A critical error occured: Member is over the pack member limit of 134217728 bytes!\n");
    std::remove(big.c_str());
}

TEST(vepak_damage, members_that_do_not_decompress_to_their_size)
{
    sample s;
    entry longer = s.e1, shorter = s.e1, much_shorter = s.e1, swapped = s.e1;
    longer.raw_size = 7;      // the stream gives 6
    shorter.raw_size = 5;     // the stream gives 6: it fills the one byte of room
    // By the same rule there is room for 3 bytes here. The stream's 6 don't fit, so decompression
    // itself fails, while with a raw size of 5 it succeeds and the size comparison catches the
    // error.
    much_shorter.raw_size = 2;
    swapped.offset = s.o2;    // someone else's stream
    // The borrowed stream is complete and valid but gives 100 bytes, far more than the 6 the
    // record promises.
    swapped.compressed_size = s.e2.compressed_size;
    struct lying {
        const char* what;
        entry e;
        const char* reason;
    } cases[] = {
        {"raw size above the data", longer, "Member data does not decompress to its stated size!"},
        {"raw size one below", shorter, "Member data does not decompress to its stated size!"},
        {"raw size far below", much_shorter, "Unable to decode data!"},
        {"another member's stream", swapped, "Unable to decode data!"},
    };
    for (const lying& c : cases) {
        vepak pak;
        open_result r = open_bytes(pak, assemble({s.s1, s.s2}, table_of({c.e, s.e2}), 2));
        // open must succeed, because these lies can't be seen until a member is decompressed.
        ASSERT_EQ(r.ok, 1) << c.what << r.out;
        std::string out = printed([&] { EXPECT_EQ(pak.getdata("hello"), nullptr) << c.what; });
        EXPECT_EQ(out, "A critical error occured: Unable to retrieve data!\n") << c.what;
        // Fetching by name prints a general message, so the member is fetched again through its
        // record, and last_error then holds the precise reason.
        EXPECT_EQ(pak.getdata(pak.find("hello")), nullptr);
        EXPECT_STREQ(pak.last_error, c.reason) << c.what;
        EXPECT_EQ(fetch(pak, "data"), s.data) << c.what; // the other member is fine
    }

    // A stream damaged inside a member that the table describes truthfully.
    bytes b = s.archive();
    // The changed byte lies past the two-byte zlib header. The table is untouched, so open
    // succeeds and the fetch finds the damage.
    b[static_cast<size_t>(s.o2) + 5] ^= 0x40;
    vepak pak;
    ASSERT_EQ(open_bytes(pak, b).ok, 1);
    EXPECT_EQ(pak.getdata(pak.find("data")), nullptr);
    EXPECT_STREQ(pak.last_error, "Unable to decode data!");
}

TEST(vepak_damage, archive_gone_after_open)
{
    std::string a = file_with("gone_a", pattern(50, 11));
    std::string path = make_archive("gone.pak", {a});
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    std::remove(path.c_str());
    // The list is in memory, so find still works. The fetch fails because it opens the file anew;
    // a handle kept from open could still read a removed file on this kind of system.
    EXPECT_EQ(pak.getdata(pak.find(a.c_str())), nullptr);
    EXPECT_STREQ(pak.last_error, "Unable to open archive!");
    EXPECT_EQ(printed([&] { EXPECT_EQ(pak.open(path.c_str()), 0); }),
              "A critical error occured: Unable to open archive!\n");
}
