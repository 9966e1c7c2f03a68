// A fachada do BrlAPI: aberto quando a linha braille procura o brltty, não na
// partida. Sem a biblioteca a conexão falha como falharia sem o brltty.
#include <brlapi.h>

#include "platform/tardia/tardia.h"

// This name is the first argument of every entry below, so a change of library version is made
// here alone; the types come from brlapi.h at build time and must match the version named.
#define BIB_BRLAPI "libbrlapi.so.0.8"

// After the library come the result type, the value that stands for failure, the name, the typed
// parameters and the same names again for the forwarded call, so both lists must keep one order.
// BrlAPI itself reports errors from these int calls as -1, so a caller needs only its usual test
// when the library is absent. The calls that return pointers yield nullptr instead, which must be
// tested before use, and brlapi_getHandleSize yields 0. brlapi__closeConnection returns nothing
// and so takes the form without a failure value.
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__acceptKeys, (brlapi_handle_t* handle, brlapi_rangeType_t type, const brlapi_keyCode_t* keys, unsigned int count), (handle, type, keys, count))
PROCEDIMENTO_TARDIO(BIB_BRLAPI, brlapi__closeConnection, (brlapi_handle_t* handle), (handle))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__enterTtyModeWithPath, (brlapi_handle_t* handle, const int* ttys, int count, const char* driver), (handle, ttys, count, driver))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__getDisplaySize, (brlapi_handle_t* handle, unsigned int* x, unsigned int* y), (handle, x, y))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__getDriverName, (brlapi_handle_t* handle, char* buffer, size_t size), (handle, buffer, size))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__ignoreKeys, (brlapi_handle_t* handle, brlapi_rangeType_t type, const brlapi_keyCode_t* keys, unsigned int count), (handle, type, keys, count))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__leaveTtyMode, (brlapi_handle_t* handle), (handle))
FUNCAO_TARDIA(BIB_BRLAPI, brlapi_fileDescriptor, -1, brlapi__openConnection, (brlapi_handle_t* handle, const brlapi_connectionSettings_t* desiredSettings, brlapi_connectionSettings_t* actualSettings), (handle, desiredSettings, actualSettings))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__readKey, (brlapi_handle_t* handle, int wait, brlapi_keyCode_t* code), (handle, wait, code))
FUNCAO_TARDIA(BIB_BRLAPI, brlapi__exceptionHandler_t, nullptr, brlapi__setExceptionHandler, (brlapi_handle_t* handle, brlapi__exceptionHandler_t handler), (handle, handler))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__strexception, (brlapi_handle_t* handle, char* buffer, size_t bufferSize, int error, brlapi_packetType_t type, const void* packet, size_t packetSize), (handle, buffer, bufferSize, error, type, packet, packetSize))
FUNCAO_TARDIA(BIB_BRLAPI, int, -1, brlapi__write, (brlapi_handle_t* handle, const brlapi_writeArguments_t* arguments), (handle, arguments))
FUNCAO_TARDIA(BIB_BRLAPI, brlapi_error_t*, nullptr, brlapi_error_location, (void), ())
FUNCAO_TARDIA(BIB_BRLAPI, size_t, 0, brlapi_getHandleSize, (void), ())
FUNCAO_TARDIA(BIB_BRLAPI, const char*, nullptr, brlapi_strerror, (const brlapi_error_t* error), (error))
