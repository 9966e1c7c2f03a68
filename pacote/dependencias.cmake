# Roda no cpack, depois da instalação na pasta de trabalho e antes do pacote:
# as dependências do pacote são as bibliotecas que os programas de bin/ ligam,
# achadas pelo dpkg-shlibdeps. (O achador do próprio CPack passa o "file" por
# cada arquivo do pacote, um processo por arquivo: meio minuto só para a voz.)
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
file(GLOB programas LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
if(NOT programas)
  message(FATAL_ERROR "nenhum programa em bin/ para achar as dependências")
endif()
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# o dpkg-shlibdeps quer uma pasta de pacote fonte (debian/control), mesmo vazia
set(pasta "${CPACK_TEMPORARY_DIRECTORY}-dependencias")
file(WRITE "${pasta}/debian/control" "")
execute_process(COMMAND ${DPKG_SHLIBDEPS} -O ${programas}
                WORKING_DIRECTORY "${pasta}"
                OUTPUT_VARIABLE saida ERROR_VARIABLE erros RESULT_VARIABLE r
                OUTPUT_STRIP_TRAILING_WHITESPACE)
file(REMOVE_RECURSE "${pasta}")
if(NOT r EQUAL 0 OR NOT saida MATCHES "^shlibs:Depends=(.+)")
  message(FATAL_ERROR "dpkg-shlibdeps falhou: ${erros}")
endif()
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}, ${CPACK_DEBIAN_PACKAGE_DEPENDS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
