# Installs the QN package into a fresh prefix, then configures, builds and
# runs the outside consumer project against it with find_package(QN CONFIG).
include(${CMAKE_CURRENT_LIST_DIR}/PackagingSteps.cmake)

file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
quorl_step(NAME "install the QN package"
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component Development)
if(NOT EXISTS ${prefix}/lib/cmake/QN/QNConfig.cmake)
  message(FATAL_ERROR "no QNConfig.cmake under ${prefix}/lib/cmake/QN")
endif()

quorl_step(NAME "configure the consumer"
  COMMAND ${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -G ${GENERATOR}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_C_COMPILER=${C_COMPILER})
quorl_step(NAME "build the consumer" COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build)
quorl_step(NAME "run the consumer" COMMAND ${WORK_DIR}/build/qn_consumer OUTPUT out)
quorl_expect_in("${out}" "ok:" "the consumer")
