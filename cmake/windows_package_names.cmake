# The file names of the Windows installer and portable zip of a 32-bit or
# 64-bit build (bits 32 or 64):
# the 32-bit ones that operators install keep their plain names, the 64-bit
# ones say "win64" so that nobody takes the one for the other.
function(quillon_windows_package_names bits setup_var zip_var)
    set(suffix "")
    if(bits EQUAL 64)
        set(suffix "-win64")
    endif()
    set(${setup_var} Quillon-${PROJECT_VERSION}${suffix}-setup.exe PARENT_SCOPE)
    set(${zip_var} Quillon-${PROJECT_VERSION}${suffix}-portable.zip PARENT_SCOPE)
endfunction()
