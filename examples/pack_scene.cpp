// A pack archive read, and a scene loaded from one of its members.
//
//   pack_scene ARCHIVE MEMBER.3ds [--png OUT.png]
//
// Lists the archive's members, loads the scene member through the scene-loader
// registry (the same loader as for a file, reading the member's bytes), prints
// what the scene holds and, with --png, draws its first frame through its first
// camera. An archive is made with `demotool pak create ARCHIVE FILE...`.
#include <velmar/image/gtex.h>
#include <velmar/loaders/sceneloader_3ds.h>
#include <velmar/pack/vepak.h>
#include <velmar/platform/ptc.h>
#include <velmar/render/clip.h>
#include <velmar/render/context.h>
#include <velmar/render/frame_setup.h>
#include <velmar/render/modes.h>
#include <velmar/scene/vescene.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    const char* png = nullptr;
    if (argc == 5 && std::strcmp(argv[3], "--png") == 0)
        png = argv[4];
    else if (argc != 3) {
        std::fprintf(stderr, "usage: pack_scene ARCHIVE MEMBER.3ds [--png OUT.png]\n");
        return 2;
    }
    vepak archive;
    if (!archive.open(argv[1])) {
        std::fprintf(stderr, "pack_scene: %s: %s\n", argv[1], archive.last_error ? archive.last_error : "cannot open");
        return 1;
    }
    std::printf("%s: %d members\n", argv[1], archive.header.file_count);
    for (const vepak_file* f = archive.first; f; f = f->next)
        std::printf("  %-40s %9d bytes (%d packed)\n", f->name, f->raw_size, f->compressed_size);
    if (!archive.find(argv[2])) {
        std::fprintf(stderr, "pack_scene: %s: no member %s\n", argv[1], argv[2]);
        return 1;
    }

    // The renderer for a 512 x 288 frame; it comes first, since meshes take
    // their render slot from the mode table when they are added.
    render_setup_frame(FRAME_WIDTH, FRAME_HEIGHT);

    vescene scene;
    scene.set_width(FRAME_WIDTH); // cameras added by the load project onto this viewport
    scene.set_height(FRAME_HEIGHT);
    scene.set_render_mode(RENDER_FLAT | RENDER_ZBUFFER); // as the show draws its scene
    if (!sceneload_archive(&archive, &scene, argv[2])) {
        std::fprintf(stderr, "pack_scene: %s: %s did not load\n", argv[1], argv[2]);
        return 1;
    }
    std::printf("%s: %d meshes, %d cameras, %d lights, %d materials, frames %d..%d\n", argv[2], scene.mesh_count,
                scene.camera_count, scene.light_count, scene.material_count, scene.start_frame, scene.end_frame);
    if (!png)
        return 0;

    scene.use_lights = 1;
    scene.use_materials = 1;
    scene.prepare_materials();
    scene.calc_normals();
    scene.init_tracks(nullptr);
    if (scene.camera_count == 0 || !scene.set_camera(0)) {
        std::fprintf(stderr, "pack_scene: %s: the scene has no camera to draw with\n", argv[2]);
        return 1;
    }
    gtex_init_tables();
    gtex frame = gtex_create(FRAME_WIDTH, FRAME_HEIGHT, 0);
    zbuffer_clear();
    scene.animate();
    scene.render(frame.pixels);
    int status = 0;
    try {
        ptc::write_png(png, frame.pixels, frame.width, frame.height);
        std::printf("wrote %s\n", png);
    } catch (const ptc::DynamicError& e) {
        ptc::report(e.error_object());
        status = 1;
    }
    gtex_release(frame);
    return status;
}
