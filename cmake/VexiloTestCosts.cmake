# Seconds the longest shard of these test programs (or these single tests) took in the sanitized Debug build. CTest starts the
# costliest tests first; a checkout without timing history of its own (as CI's is) would otherwise run the
# tests in the order they are declared, and a long shard that starts last runs alone at the end.
# Tests not listed cost nothing and keep their order behind these.
set(VEXILO_TEST_COSTS
  engine_lp_model 24
  engine_gpu_compute_tests 87
  engine_public_face_models 50
  app_engine_bridge_tests 12
  app_ogp_import 10
  engine_portrait_retouching 9
  app_database_crash 9
  engine_optimal_group_photo 8
  engine_ocr 8
  engine_face_preprocess 8
  app_database 8
  engine_psd_template 7
  app_persistence 7
  engine_image_to_pdf 6
  engine_compress_tool 6
  app_fc_naming_screens 6
  engine_pick_thumb 5
  engine_ogp_landmark_pose 5
  engine_ogp_fusion 5
  engine_face_analysis 5
  gui.ogp_screens 40
  gui.real_photo_clustering 10
  gui.first_run 5)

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
