# The app's still images (drawn by tools/app_images/make_app_images.py) live in the resources folder,
# <prefix>/share/vexilo_ai; the build tree mirrors it beside bin/ and lib/, so a build runs as installed.
set(app_still_images images/login_bg.jpg icons/logo.png)
set(app_still_image_copies)
foreach(image IN LISTS app_still_images)
  set(copy ${CMAKE_BINARY_DIR}/share/vexilo_ai/assets/${image})
  add_custom_command(OUTPUT ${copy}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_CURRENT_SOURCE_DIR}/assets/${image} ${copy}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/${image}
    COMMENT "Copying the still image ${image}")
  list(APPEND app_still_image_copies ${copy})
  get_filename_component(folder ${image} DIRECTORY)
  install(FILES assets/${image} DESTINATION ${CMAKE_INSTALL_DATADIR}/vexilo_ai/assets/${folder})
endforeach()
add_custom_target(app_still_images DEPENDS ${app_still_image_copies})
add_dependencies(App app_still_images)

# The app icon at the desktop's sizes, into the hicolor icon theme the desktop entry names.
install(DIRECTORY assets/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
