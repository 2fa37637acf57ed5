# The hardening Debian builds its own packages with (dpkg-buildflags with
# hardening=+all), for the binaries we ship in the package.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_compile_options(-fstack-protector-strong -fstack-clash-protection -fcf-protection
                    -Wformat -Werror=format-security)
add_link_options(-Wl,-z,relro -Wl,-z,now)
