# The picture library's readers under libFuzzer. The seeds are small valid
# BMP and PCX pictures of every depth (make_picture_corpus.py writes them).
kv_add_fuzzer(fuzz_picture SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_picture.cpp LIBS imgorax_core kv_plat_base
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus_picture)
