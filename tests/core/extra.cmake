# The export test reads the shared library itself.
add_dependencies(test_core Vorn2DEngine)
