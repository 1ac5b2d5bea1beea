# The Ogg Vorbis clip writer, zentrik-oggenc: the encoder only (it shares
# symbol names with the runtime's decoder, so it links neither the runtime nor
# the decoder). The main project's tools and the fuzz project's audio seeds
# both build it from here.
function(zentrik_add_oggenc root)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(ZENTRIK_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc vorbis ogg)
  add_executable(zentrik-oggenc ${root}/tools/zentrik_oggenc.cpp)
  target_link_libraries(zentrik-oggenc PRIVATE PkgConfig::ZENTRIK_VORBISENC)
endfunction()
