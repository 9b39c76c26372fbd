# The layer check itself: what climbs or reaches the host from the wrong layer fails it.
add_test(NAME LayerCheckCatchesWhatClimbs
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/tests/scripts/check_layers_test.sh)
