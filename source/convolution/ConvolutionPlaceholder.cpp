// The convolution engine lands here.
