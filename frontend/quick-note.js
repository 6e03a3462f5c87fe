document.getElementById('quick-note').textContent = 'Quick Note'
