# Seconds the longest shard of these test programs (or these single tests) took in the sanitized Debug build,
# the whole suite run as CI runs it on two cores. CTest starts the costliest tests first; a checkout without
# timing history of its own (as CI's is) would otherwise run the tests in the order they are declared, and a
# long shard that starts last runs alone at the end (the browser tests did, for a minute and a half).
# Tests not listed cost nothing and keep their order behind these.
set(VEXILO_TEST_COSTS
  engine_public_face_models 211
  web_client.browser 110
  gui.pick_photo 59
  engine_measured_models 57
  gui.ogp_screens 53
  gui.ogp_real_photos_direct 43
  app_shared_widgets.gallery 42
  gui.ogp_real_photos 41
  gui.smart_pick 34
  gui.single_model 34
  app_engine_bridge_tests 29
  gui.ogp_shut_eyes_one_click 27
  app_database 27
  gui.portrait_retouch_real_photo_flaws 24
  gui.portrait_retouch_real_photo 24
  gui.ogp_shut_eyes_mouse 23
  app_server 23
  gui.portrait_retouch 23
  gui.gpr 22
  gui.face_restoration_real_photo 21
  engine_eye 20
  gui.portrait_retouch_group_body_notice 20
  engine_gpu_compute_tests 21
  engine_lp_model 19
  gui.portrait_matting 18
  app_ogp_ui 17
  engine_optimal_group_photo 14
  gui.real_photo_clustering 13
  gui.inpaint 13
  gui.jigsaw 10
  app_jigsaw 10
  engine_face_cluster_job 9
  engine_single_model 9
  engine_portrait_retouching 9
  app_pr_ui 9
  engine_text_scenes 9
  engine_face_restoration 8
  app_fc_ui 8
  engine_export_tools 8
  gui.first_run 7
  app_persistence 7
  engine_face_analysis 7
  engine_ogp_landmark_pose 5
  engine_ogp_fusion 5
  engine_image_files 5)

# Sets VAR to the cost listed for the test program PREFIX, or to nothing.
function(vexilo_test_cost prefix var)
  list(FIND VEXILO_TEST_COSTS ${prefix} at)
  set(cost "")
  if(at GREATER_EQUAL 0)
    math(EXPR at "${at} + 1")
    list(GET VEXILO_TEST_COSTS ${at} cost)
  endif()
  set(${var} ${cost} PARENT_SCOPE)
endfunction()

# Gives the single tests named (declared with add_test in the calling folder) their listed cost.
function(vexilo_single_test_costs)
  foreach(test IN LISTS ARGN)
    vexilo_test_cost(${test} cost)
    if(cost)
      set_tests_properties(${test} PROPERTIES COST ${cost})
    endif()
  endforeach()
endfunction()
