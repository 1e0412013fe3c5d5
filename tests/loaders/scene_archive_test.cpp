// Scenes from pack-archive members: the same scene as from the file, the loader
// chosen by the member name's extension, and the failure paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "loaders/scene_fixture.h"
#include "loaders/sceneloader_3ds.h"
#include "pack/vepak.h"
#include "scene/vescene.h"
#include "support/files.h"

namespace {

std::string temp(const std::string& name) { return scratch_path(name); }

// Runs f and returns what it wrote to standard output. Calls must not be nested, as googletest
// allows one stdout capture at a time. Several callers drop the text and use this just to keep
// loader output out of the test log.
template <class F>
std::string printed(F f)
{
    testing::internal::CaptureStdout();
    f();
    // Text still in the stdio buffer has to reach the captured descriptor before the capture is
    // read.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

std::string debug_text(const vescene& scene)
{
    return printed([&] { scene.debug(); });
}

// Two scenes are the same when their dumps and every mesh's arrays are.
void expect_same_scene(const vescene& a, const vescene& b)
{
    EXPECT_EQ(debug_text(a), debug_text(b));
    ASSERT_EQ(a.mesh_count, b.mesh_count);
    // Walks both lists in step, so the meshes must also come in the same order. The counts were
    // compared first because this loop stops at the shorter list.
    for (const scene_mesh *m = a.mesh_head, *n = b.mesh_head; m != nullptr && n != nullptr; m = m->next, n = n->next) {
        ASSERT_STREQ(m->name, n->name);
        // Must stay fatal: the byte comparison below reads this many elements from both meshes,
        // and the face loop relies on the next check in the same way.
        ASSERT_EQ(m->vertex_count, n->vertex_count) << m->name;
        ASSERT_EQ(m->face_count, n->face_count) << m->name;
        const size_t vc = static_cast<size_t>(m->vertex_count);
        // A mesh without vertices or texture coordinates may have no array at
        // all, and memcmp wants real pointers even for 0 bytes.
        auto same_bytes = [vc](const void* x, const void* y, size_t each) {
            // With 4 vertices, one null and one real array differ, while two nulls are equal; with
            // 0 vertices any pair is equal.
            if (x == nullptr || y == nullptr || vc == 0)
                return x == y || vc == 0;
            return std::memcmp(x, y, vc * each) == 0;
        };
        EXPECT_TRUE(same_bytes(m->vertices, n->vertices, sizeof(vector3d))) << m->name;
        EXPECT_TRUE(same_bytes(m->uv, n->uv, 2 * sizeof(float))) << m->name;
        for (int i = 0; i < m->face_count; ++i) {
            EXPECT_EQ(m->faces[i].a, n->faces[i].a);
            EXPECT_EQ(m->faces[i].b, n->faces[i].b);
            EXPECT_EQ(m->faces[i].c, n->faces[i].c);
        }
    }
}

// An archive holding the given bytes as the member `name` (written to that path,
// added, then removed so that only the archive can supply it).
std::string archive_with(const std::string& archive_name, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The archive name becomes a scratch path, but the member name is used as given. Callers
    // therefore pass a full path and later look the member up by that same string. The local vepak
    // is destroyed on return, before the caller opens the archive with its own.
    std::string path = temp(archive_name);
    // EXPECT is used because the fatal ASSERT macros need a function returning void.
    EXPECT_TRUE(write_bytes(name, bytes));
    vepak pak;
    EXPECT_EQ(pak.create(path.c_str(), "scenes"), 1);
    EXPECT_EQ(pak.addfile(name.c_str()), 1);
    std::remove(name.c_str());
    return path;
}

// Loads the same bytes once from disk and once from an archive, then compares the two scenes. The
// tag keeps the scratch names of different callers apart.
void compare_with_file(const std::vector<uint8_t>& scene_bytes, const char* tag)
{
    std::string file = temp(std::string(tag) + "_plain.3ds");
    ASSERT_TRUE(write_bytes(file, scene_bytes));
    vescene from_file;
    bool file_ok = false;
    // The result leaves the lambda through a captured variable so that the fatal check can run in
    // this function, after the capture has ended.
    printed([&] { file_ok = sceneload_file(&from_file, file.c_str()); });
    ASSERT_TRUE(file_ok);

    std::string member = temp(std::string(tag) + "_member.3ds");
    std::string path = archive_with(std::string(tag) + ".pak", member, scene_bytes);
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    // A plain file can stand in for a missing member, so the member's presence is checked before
    // the load to show where the scene comes from.
    ASSERT_NE(pak.find(member.c_str()), nullptr);
    vescene from_archive;
    bool archive_ok = false;
    printed([&] { archive_ok = sceneload_archive(&pak, &from_archive, member.c_str()); });
    ASSERT_TRUE(archive_ok);
    expect_same_scene(from_file, from_archive);
}

} // namespace

TEST(sceneload_archive, a_member_gives_the_same_scene_as_its_file)
{
    compare_with_file(fixture3ds::build().data, "fixture");
}

TEST(sceneload_archive, the_demo_scene_from_an_archive)
{
    std::vector<uint8_t> bytes = read_bytes(std::string(VELMAR_SOURCE_DIR) + "/data/3d/xtorins4.3ds");
    // Generated data may be absent from a checkout; empty bytes then skip the test rather than
    // fail it.
    if (bytes.empty())
        GTEST_SKIP() << "data/3d/xtorins4.3ds not generated (make data)";
    compare_with_file(bytes, "xtorins4");
}

TEST(sceneload_archive, chooses_the_loader_by_the_member_name)
{
    std::vector<uint8_t> scene = fixture3ds::build().data;
    // The archive path matches the extension by case, unlike sceneload_file: for "3DS" the call
    // returns true, prints nothing and leaves the scene empty. A name with no extension returns
    // false.
    std::string upper = temp("upper.3DS");
    std::string path = archive_with("upper.pak", upper, scene);
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    vescene s;
    EXPECT_EQ(printed([&] { EXPECT_TRUE(sceneload_archive(&pak, &s, upper.c_str())); }), "");
    EXPECT_EQ(s.mesh_count, 0); // not "3ds": nothing loaded
    EXPECT_FALSE(sceneload_archive(&pak, &s, "no_extension"));
}

TEST(sceneload_archive, a_plain_file_stands_in_for_a_missing_member)
{
    std::string loose = temp("loose.3ds");
    ASSERT_TRUE(fixture3ds::build().save(loose));
    // The archive holds just an unrelated three-byte member, so looking up loose.3ds misses and
    // the load has to fall back to the disk.
    std::string path = archive_with("empty_member.pak", temp("other.bin"), {1, 2, 3});
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);
    vescene s;
    bool ok = false;
    printed([&] { ok = sceneload_archive(&pak, &s, loose.c_str()); });
    EXPECT_TRUE(ok);
    // The fixture's cam, cam2 and cam3 show that its contents were really read.
    EXPECT_EQ(s.camera_count, 3);
    std::remove(loose.c_str());
}

TEST(sceneload_archive, failures)
{
    std::vector<uint8_t> cut = fixture3ds::build().data;
    cut.resize(cut.size() / 2);
    std::string member = temp("cut.3ds");
    std::string path = archive_with("cut.pak", member, cut);
    vepak pak;
    ASSERT_EQ(pak.open(path.c_str()), 1);

    vescene s;
    EXPECT_EQ(printed([&] { EXPECT_FALSE(sceneload_archive(&pak, &s, "/nonexistent/scene.3ds")); }),
              "A critical error occured: Unable to load file!\n");
    // A null archive pointer is accepted and ends in the same message as a name found nowhere.
    EXPECT_EQ(printed([&] { EXPECT_FALSE(sceneload_archive(nullptr, &s, "scene.3ds")); }),
              "A critical error occured: Unable to load file!\n");

    // A member cut short: the loader sees exactly its bytes and refuses them.
    vescene t;
    // Starts as true so that the check below passes only if the loader itself returned false.
    bool ok = true;
    std::string out = printed([&] { ok = sceneload_archive(&pak, &t, member.c_str()); });
    EXPECT_FALSE(ok);
    EXPECT_NE(out.find("A critical error occured: "), std::string::npos) << out;
    // This wording ties the error to the in-memory load, not to a file on disk.
    EXPECT_NE(out.find("memory image"), std::string::npos) << out;
}
