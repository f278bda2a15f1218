Verify = {
