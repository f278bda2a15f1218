-- CreateCode raises an error.
Verify = {}
function Verify:CreateCode(a, b, c) error("no codes today") end
function Verify:WriteCode(text) return 1 end
function Verify:TotalCode() return 1 end
function Verify:VerifyVode(n, text) return 1 end
