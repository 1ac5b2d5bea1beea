# The runtime's built-in default font, rendered at build time from DejaVu Sans
# Mono Bold (Debian's fonts-dejavu-core) by the zentrik-fontgen tool into a
# generated source file that the given target compiles.
function(zentrik_add_builtin_font target root)
  find_package(Freetype REQUIRED)
  find_package(PNG REQUIRED)
  if(NOT TARGET zentrik-fontgen)
    add_executable(zentrik-fontgen ${root}/tools/zentrik_fontgen.cpp)
    target_link_libraries(zentrik-fontgen PRIVATE Freetype::Freetype PNG::PNG)
  endif()
  set(face /usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf)
  set(out ${CMAKE_BINARY_DIR}/generated/BuiltinFontData.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND zentrik-fontgen ${face} ${out}
    DEPENDS zentrik-fontgen ${face}
    COMMENT "Rendering the built-in default font")
  target_sources(${target} PRIVATE ${out})
endfunction()
