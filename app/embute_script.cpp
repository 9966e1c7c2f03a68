// embute-script ENTRADA.cmd SAIDA.cpp: escreve a tabela de linhas de um
// script como fonte C++ (cada byte preservado; UTF-8 vira Windows-1252).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "interpreter/carrega.h"

// Turns each script line into a string_view literal with its length, after a full read of the
// input and before the output is opened.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "uso: embute-script ENTRADA.cmd SAIDA.cpp\n");
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    if (!entrada) {
        std::fprintf(stderr, "embute-script: não foi possível ler %s\n", argv[1]);
        return 1;
    }
    std::stringstream conteudo;
    conteudo << entrada.rdbuf();
    std::vector<std::string> linhas = divideLinhasScript(conteudo.str());

    std::ostringstream s;
    s << "// Gerado por embute-script a partir de " << argv[1] << "; não editar.\n"
      << "#include \"app/script_embutido.h\"\n\nnamespace {\nconstexpr std::string_view linhas[] = {\n";
    for (const std::string& l : linhas) {
        s << "    std::string_view(\"";
        for (unsigned char c : l) {
            // The question mark is escaped too, so two in a row cannot form a trigraph.
            if (c >= 32 && c < 127 && c != '"' && c != '\\' && c != '?') {
                s << static_cast<char>(c);
            } else {
                char b[8];
                // Always three octal digits: an octal escape ends after three, so a digit that
                // follows stays separate. Byte 231 followed by 5 gives \3475, read back as two
                // bytes.
                std::snprintf(b, sizeof b, "\\%03o", c);
                s << b;
            }
        }
        // The explicit length keeps a zero byte from cutting the line short.
        s << "\", " << l.size() << "),\n";
    }
    // C++ forbids an empty array, so one placeholder is written while the total stays 0.
    if (linhas.empty()) s << "    std::string_view(),\n";
    s << "};\n}  // namespace\n\n"
      << "const std::string_view* linhasEmbutidas() { return linhas; }\n"
      << "int totalLinhasEmbutidas() { return " << linhas.size() << "; }\n";

    std::ofstream saida(argv[2], std::ios::binary);
    saida << s.str();
    if (!saida) {
        std::fprintf(stderr, "embute-script: não foi possível escrever %s\n", argv[2]);
        return 1;
    }
    return 0;
}
