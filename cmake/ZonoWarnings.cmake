# Warnings for our own targets; third-party code keeps its own flags.
function(zono_target_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wformat=2 -Werror=format-security)
endfunction()
