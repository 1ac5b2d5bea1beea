# The runtime's built-in image table, drawn by the zentrik-images tool at
# build time into a generated source file that the given target compiles.
function(zentrik_add_builtin_images target root)
  if(NOT TARGET zentrik-images)
    find_package(PNG REQUIRED)
    find_package(Freetype REQUIRED)
    add_executable(zentrik-images ${root}/tools/zentrik_images.cpp)
    target_link_libraries(zentrik-images PRIVATE PNG::PNG Freetype::Freetype)
  endif()
  # The debug text's font sheet is rendered from DejaVu Sans (fonts-dejavu-core).
  set(face /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
  set(out ${CMAKE_BINARY_DIR}/generated/BuiltinImageTable.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND zentrik-images ${face} ${out}
    DEPENDS zentrik-images ${face}
    COMMENT "Drawing the built-in image table")
  target_sources(${target} PRIVATE ${out})
endfunction()
