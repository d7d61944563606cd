# ROZ_SANITIZE=address,undefined or ROZ_SANITIZE=thread builds everything with those sanitizers.
if(ROZ_SANITIZE)
    set(_roz_san_flags -fsanitize=${ROZ_SANITIZE} -fno-omit-frame-pointer -g)
    if(ROZ_SANITIZE MATCHES "undefined")
        list(APPEND _roz_san_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${_roz_san_flags})
    add_link_options(-fsanitize=${ROZ_SANITIZE})
endif()
