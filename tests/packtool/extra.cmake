# The tests run the packtool program itself.
add_dependencies(test_packtool packtool)
