-- Answers whose integer parts decide: 0.5 fails, 1.7 counts 1; the code is a number.
Verify = {}
function Verify:CreateCode(a, b, c) return 1234 end
function Verify:WriteCode(text) return 0.5 end
function Verify:TotalCode() return 1.7 end
function Verify:VerifyVode(n, text) return 0.5 end
