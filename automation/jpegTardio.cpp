// A fachada da libjpeg: aberta na primeira imagem, não na partida.
#include <cstdio>

#include <jpeglib.h>

#include "platform/tardia/tardia.h"

// Binds the libjpeg decompression calls to a shared library opened on demand, from creating the
// decoder and choosing a memory or stdio source to reading scanlines and destroying it.
#define BIB_JPEG "libjpeg.so.62"

// The capitalised name is the real function: jpeg_create_decompress is a macro that adds the
// header's version and structure size. libjpeg compares both with its own, so header and loaded
// library must share one ABI.
PROCEDIMENTO_TARDIO(BIB_JPEG, jpeg_CreateDecompress, (j_decompress_ptr cinfo, int version, size_t structsize), (cinfo, version, structsize))
PROCEDIMENTO_TARDIO(BIB_JPEG, jpeg_destroy_decompress, (j_decompress_ptr cinfo), (cinfo))
FUNCAO_TARDIA(BIB_JPEG, boolean, FALSE, jpeg_finish_decompress, (j_decompress_ptr cinfo), (cinfo))
PROCEDIMENTO_TARDIO(BIB_JPEG, jpeg_mem_src, (j_decompress_ptr cinfo, const unsigned char* inbuffer, unsigned long insize), (cinfo, inbuffer, insize))
FUNCAO_TARDIA(BIB_JPEG, int, 0, jpeg_read_header, (j_decompress_ptr cinfo, boolean require_image), (cinfo, require_image))
FUNCAO_TARDIA(BIB_JPEG, JDIMENSION, 0, jpeg_read_scanlines, (j_decompress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION max_lines), (cinfo, scanlines, max_lines))
FUNCAO_TARDIA(BIB_JPEG, boolean, FALSE, jpeg_start_decompress, (j_decompress_ptr cinfo), (cinfo))
FUNCAO_TARDIA(BIB_JPEG, struct jpeg_error_mgr*, nullptr, jpeg_std_error, (struct jpeg_error_mgr* err), (err))
PROCEDIMENTO_TARDIO(BIB_JPEG, jpeg_stdio_src, (j_decompress_ptr cinfo, FILE* infile), (cinfo, infile))
