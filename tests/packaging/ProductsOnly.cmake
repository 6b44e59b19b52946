# A Debug configure with BUILD_TESTING=OFF and the test libraries made
# unfindable: it must succeed, hold no test, benchmark, fuzz or example
# program, and name its libraries with the debug postfix (qnd.pc).
include(${CMAKE_CURRENT_LIST_DIR}/PackagingSteps.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
quorl_step(NAME "configure the products only"
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR} -DCMAKE_BUILD_TYPE=Debug
    -DBUILD_TESTING=OFF -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
quorl_step(NAME "list the targets" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR} --target help OUTPUT targets)
foreach(program quorl: qn: quorl_solver: gameserver: quorl_assetserver:)
  quorl_expect_in("${targets}" "${program}" "the products-only build's targets")
endforeach()
string(REGEX MATCHALL "[A-Za-z0-9_]*(_tests|_bench|fuzz_[A-Za-z0-9_]*|qn_consumer):" checks "${targets}")
if(checks)
  message(FATAL_ERROR "BUILD_TESTING=OFF still builds: ${checks}")
endif()
if(NOT EXISTS ${WORK_DIR}/packaging/qnd.pc)
  message(FATAL_ERROR "a Debug build writes no qnd.pc")
endif()
file(READ ${WORK_DIR}/packaging/qnd.pc pc)
quorl_expect_in("${pc}" "-lengine_cored " "qnd.pc")
file(REMOVE_RECURSE ${WORK_DIR})
