set(_inkharbor_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
add_compile_options(${_inkharbor_san})
add_link_options(${_inkharbor_san})
