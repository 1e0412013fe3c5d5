# Which headers of src/ form the installed interface of the library.
#
# Every header of the library's modules is public except the internals listed
# here: SIMD kernels, the fillers' shared walk, the platform layers' inner
# pieces and the helpers one module keeps to itself. The demo's own timeline
# and the data generator are not part of the library's interface at all.
set(VELMAR_PUBLIC_MODULES
  classic effects frame image loaders log math pack platform render scene)

set(VELMAR_PRIVATE_HEADERS
  classic/facing.h classic/object_sort_small.h classic/texture_span.h classic/triangle_fill.h classic/trunc.h
  effects/iso_tables.h
  frame/capture.h frame/placeholder_show.h frame/start_plan.h
  image/combine_kernels.h image/gather_rows.h image/overlap.h
  loaders/3ds_log.h
  pack/vepak_io.h
  platform/bass_channel.h platform/bass_decode.h platform/bass_output.h platform/ptc_backend.h
  render/edge_walk.h render/fill_triangle.h render/modes_inside.h render/pixel_ops.h)

# velmar_public_headers(OUT): the public headers as paths relative to src/, sorted.
function(velmar_public_headers out)
  set(result "")
  foreach(module ${VELMAR_PUBLIC_MODULES})
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/src
      ${CMAKE_SOURCE_DIR}/src/${module}/*.h)
    foreach(h ${headers})
      if(NOT h IN_LIST VELMAR_PRIVATE_HEADERS AND NOT h MATCHES "_simd\\.h$")
        list(APPEND result ${h})
      endif()
    endforeach()
  endforeach()
  list(SORT result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()
