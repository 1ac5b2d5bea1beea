# The game's music, made at build time: zentrik-music renders each track
# (game/content/audio/Music_*.cpp) to a WAV file, and zentrik-oggenc encodes
# it to music/<track>.ogg in the build folder, where the packing step reads
# it. The tracks render side by side, and again only when the renderer or
# the encoder changes. The renderer is built optimised and without the
# sanitizers in every configuration: it is a generator, its speed is the
# content build's, and the tests check what it made.
function(zentrik_add_music root)
  set(audio ${root}/game/content/audio)
  add_executable(zentrik-music ${root}/tools/zentrik_music.cpp ${audio}/Audio_Synth.cpp ${audio}/Music_Engine.cpp
    ${audio}/Music_Round.cpp ${audio}/Music_Phantom.cpp ${audio}/Music_Menu.cpp ${root}/tools/pack/Pack_Wav.cpp)
  target_include_directories(zentrik-music PRIVATE ${audio} ${root}/tools/pack)
  target_compile_options(zentrik-music PRIVATE -O2 -fno-sanitize=all)
  target_link_options(zentrik-music PRIVATE -fno-sanitize=all)
  set(dir ${CMAKE_BINARY_DIR}/music)
  set(files)
  foreach(track mus_round mus_phantom mus_menu)
    add_custom_command(OUTPUT ${dir}/${track}.ogg
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND zentrik-music --track ${track} --wav ${dir}/${track}.wav
      COMMAND zentrik-oggenc --quality 0.4 --wav ${dir}/${track}.wav --out ${dir}/${track}.ogg
      COMMAND ${CMAKE_COMMAND} -E rm -f ${dir}/${track}.wav
      DEPENDS zentrik-music zentrik-oggenc
      COMMENT "Rendering and encoding the music track ${track}")
    list(APPEND files ${dir}/${track}.ogg)
  endforeach()
  add_custom_target(zentrik_music_files DEPENDS ${files})
  # The content source reads the files from here.
  target_compile_definitions(zentrik_game_content PRIVATE ZENTRIK_MUSIC_DIR="${dir}")
  set(ZENTRIK_MUSIC_FILES ${files} PARENT_SCOPE)
endfunction()
